// Pack numbers. The payer's counter NPACH (1 to 99999) gives the next pack
// its number; a number that an archived pack carries, in any year, is
// skipped, and 99999 is followed by 1.
#pragma once

#include <bitset>
#include <string_view>

#include "dataset/status.h"
#include "dataset/table.h"

namespace ambrel::pack_writer {

inline constexpr int kLastPackNumber = 99999;

// The number a stored pack number stands for: plain digits without a
// leading zero ("17"), or exactly five digits ("00017"); 0 for any other
// text.
int storedPackNumber(std::string_view text);

// The number after a written pack's.
int followingPackNumber(int number);

// The numbers that packs carry: those of the archive's packs, written in
// plain digits ("17") or with five digits ("00017"), and those a caller
// takes besides.
class TakenPackNumbers {
public:
    explicit TakenPackNumbers(const dataset::Table& packs);
    bool taken(int number) const { return number >= 1 && number <= kLastPackNumber && taken_.test(std::size_t(number)); }
    void take(int number);

private:
    std::bitset<kLastPackNumber + 1> taken_;
};

// The first number from `from` on that is not taken; 0 when every number is.
int nextFreePackNumber(const TakenPackNumbers& taken, int from);

// The payer's counter, in its single row; 0 while it is empty.
int packCounter(const dataset::Table& payer);
// Sets the counter and posts the payer's row.
dataset::Status setPackCounter(dataset::Table& payer, int number);
// The counter starts at 1 the first time packs are made.
dataset::Status startPackCounter(dataset::Table& payer);

}  // namespace ambrel::pack_writer
