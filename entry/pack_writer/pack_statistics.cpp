/*
 * Writes the fixed-width statistics line of a pack and adds such lines up. statisticsLine prints
 * the form digit and six numbers of five digits each. addUpStatistics reads lines back by position
 * through numberAt and adds them into PackTotals by the form digit, so the two sides must keep the
 * same order and width of fields.
 */
#include "pack_statistics.h"

#include <charconv>
#include <cstdio>

namespace ambrel::pack_writer {

namespace {

constexpr std::size_t kNumberWidth = 5;
constexpr std::size_t kNumbers = 6;  // document count, four type counters, row count

int numberAt(std::string_view line, std::size_t index) {
    // Number i sits after the form digit at 1 + 5·i; the row count, i = 5, takes characters 26 to
    // 30.
    const std::size_t at = 1 + index * kNumberWidth;
    int n = 0;
    // A line too short for the field, or a field from_chars cannot read, leaves 0.
    if (at + kNumberWidth <= line.size()) std::from_chars(line.data() + at, line.data() + at + kNumberWidth, n);
    return n;
}

void addLine(std::string_view line, PackTotals& totals) {
    if (line.empty()) return;
    std::array<int, kNumbers> n{};
    for (std::size_t i = 0; i < kNumbers; ++i) n[i] = numberAt(line, i);
    const int documents = n[0], rows = n[5];
    const std::array<int, 4> types = {n[1], n[2], n[3], n[4]};
    switch (line.front()) {
        case '1':
            totals.pu1[0] += documents;
            // ПУ-1 has three types, so the fourth counter is not added.
            for (std::size_t i = 0; i < 3; ++i) totals.pu1[i + 1] += types[i];
            break;
        case '2': {
            // The type counters И, К, О, Р against the lines Р, И, К, О.
            constexpr std::size_t kLineOfType[] = {2, 3, 4, 1};
            totals.pu2[0] += documents;
            totals.rows[0] += rows;
            for (std::size_t i = 0; i < types.size(); ++i) totals.pu2[kLineOfType[i]] += types[i];
            // The pack's rows add to the line of its first nonzero type counter only.
            for (std::size_t i = 0; i < types.size(); ++i)
                if (types[i] != 0) {
                    totals.rows[kLineOfType[i]] += rows;
                    break;
                }
            break;
        }
        case '3':
            totals.pu3[0] += documents;
            for (std::size_t i = 0; i < types.size(); ++i) totals.pu3[i + 1] += types[i];
            break;
        // A line with any other form digit counts nothing.
        default: break;
    }
}

}  // namespace

std::string statisticsLine(const PlannedPack& pack) {
    std::string line = std::to_string(formDigit(pack.form));
    char number[16];
    for (const int n : {pack.documentCount, pack.typeCounts[0], pack.typeCounts[1], pack.typeCounts[2],
                        pack.typeCounts[3], pack.lastRowCount}) {
        std::snprintf(number, sizeof number, "%05d", n);
        line += number;
    }
    return line;
}

PackTotals addUpStatistics(const std::vector<std::string>& lines, int index) {
    PackTotals totals;
    // Any negative index adds up every line; an index past the end gives all zeros.
    if (index < 0) {
        for (const std::string& line : lines) addLine(line, totals);
    } else if (std::size_t(index) < lines.size()) {
        addLine(lines[std::size_t(index)], totals);
    }
    return totals;
}

}  // namespace ambrel::pack_writer
