// Pack numbers. The payer's counter NPACH (1 to 99999) gives the next pack
// its number; a number in use (pack_files.h: an archived pack's in any year,
// one that working-set documents carry, one that names a file in the pack
// folder) is skipped, and 99999 is followed by 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dataset/status.h"
#include "dataset/table.h"

namespace ambrel::pack_writer {

inline constexpr int kLastPackNumber = 99999;

// The number a stored pack number stands for: plain digits without a
// leading zero ("17"), or exactly five digits ("00017"); 0 for any other
// text.
int storedPackNumber(std::string_view text);

// The number an archived pack's stored number stands for, read as a whole
// number (blanks around it and leading zeros allowed); 0 for a text that is
// not one from 1 to 99999.
int archivedPackNumber(std::string_view text);

// The number after a written pack's.
int followingPackNumber(int number);

// What holds a pack number.
enum class NumberHolder : std::uint8_t {
    None,
    ArchivedPack,      // an archived pack carries it
    WorkingDocuments,  // working-set documents written in a pack carry it
    PackFile,          // it names a pack file that another pack's documents stand in
};

// The numbers in use, each with what holds it.
class TakenPackNumbers {
public:
    NumberHolder holder(int number) const {
        return number >= 1 && number <= kLastPackNumber ? holders_[std::size_t(number)] : NumberHolder::None;
    }
    bool taken(int number) const { return holder(number) != NumberHolder::None; }
    // A number held already keeps its holder.
    void take(int number, NumberHolder holder = NumberHolder::PackFile);

private:
    std::array<NumberHolder, kLastPackNumber + 1> holders_{};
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
