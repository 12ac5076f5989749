/*
 * Reads stored pack numbers, steps from one number to the next with wrap-around, finds the next
 * free number and keeps the payer's counter. TakenPackNumbers keeps one holder for each number
 * from 1 to kLastPackNumber. nextFreePackNumber walks on with followingPackNumber from a start
 * until it finds a free number or comes back round. The counter is NPACH in the payer's row,
 * edited and posted on that table.
 */
#include "pack_numbering.h"

#include "tables/columns.h"

#include <charconv>
#include <string_view>

namespace ambrel::pack_writer {

namespace col = tables::col;

using dataset::Status;
using dataset::Value;

namespace {

constexpr std::size_t kStoredDigits = 5;

}  // namespace

int storedPackNumber(std::string_view text) {
    if (text.empty() || text.size() > kStoredDigits) return 0;
    // A leading zero is accepted only at full width: "00017" gives 17, "017" gives 0.
    if (text.front() == '0' && text.size() != kStoredDigits) return 0;
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Text left over after the digits gives 0, so "17a" gives 0.
    return error == std::errc() && end == text.data() + text.size() ? n : 0;
}

int archivedPackNumber(std::string_view text) {
    const std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    if (from == std::string_view::npos) return 0;
    text = text.substr(from, to - from + 1);
    // Nine digits at most keeps stoi within int; " 0042 " is trimmed to "0042" and gives 42.
    if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    const int n = std::stoi(std::string(text));
    // 0 and anything above 99999 give 0.
    return n >= 1 && n <= kLastPackNumber ? n : 0;
}

// 99999, or anything above it, is followed by 1.
int followingPackNumber(int number) { return number >= kLastPackNumber ? 1 : number + 1; }

void TakenPackNumbers::take(int number, NumberHolder holder) {
    // Numbers out of range are ignored, and a number already held keeps its first holder.
    if (number >= 1 && number <= kLastPackNumber && !taken(number)) holders_[std::size_t(number)] = holder;
}

int nextFreePackNumber(const TakenPackNumbers& taken, int from) {
    // A start outside 1 to 99999 begins at 1.
    int n = from < 1 || from > kLastPackNumber ? 1 : from;
    const int start = n;
    while (taken.taken(n)) {
        n = followingPackNumber(n);
        // Coming back to the start means all 99999 numbers are taken.
        if (n == start) return 0;
    }
    return n;
}

int packCounter(const dataset::Table& payer) {
    const Value counter = payer.value(col::NPACH);
    // A null counter reads as 0, which startPackCounter takes as never started.
    return counter.isNull() ? 0 : int(counter.asInteger());
}

Status setPackCounter(dataset::Table& payer, int number) {
    // Editing an empty table would add a payer's row.
    if (!payer.isOpen() || payer.isEmpty()) return Status::failed("Сведения о работодателе не заполнены.");
    Status s = payer.edit();
    if (s.ok()) s = payer.setValue(col::NPACH, Value::integer(number));
    if (s.ok()) s = payer.post();
    return s;
}

Status startPackCounter(dataset::Table& payer) {
    return packCounter(payer) == 0 ? setPackCounter(payer, 1) : Status::done();
}

}  // namespace ambrel::pack_writer
