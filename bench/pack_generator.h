// Generated pack files of any size for the benchmarks: valid documents with
// distinct people, in Windows-1251 with CR LF line ends.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "codec/cp1251.h"

namespace packgen {

using namespace codec::literals;

// A valid personal number of a man born 1950..1999, distinct for each n
// below 11 * 1000 * 28 * 12 * 50.
inline std::string personalNumber(long n) {
    static constexpr std::string_view kLetters = "ABCEFGHKMPV";  // those a number may hold
    const int serial = static_cast<int>(n % 1000);
    n /= 1000;
    const char letter = kLetters[static_cast<std::size_t>(n % 11)];
    n /= 11;
    const int day = static_cast<int>(n % 28) + 1;
    n /= 28;
    const int month = static_cast<int>(n % 12) + 1;
    n /= 12;
    const int year = static_cast<int>(n % 50) + 50;
    char text[16];
    std::snprintf(text, sizeof text, "3%02d%02d%02d%c%03dPB", day, month, year, letter, serial);
    static constexpr int kWeights[] = {7, 3, 1};
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const char c = text[i];
        sum += (c >= 'A' ? c - 'A' + 10 : c - '0') * kWeights[i % 3];
    }
    return text + std::to_string(sum % 10);
}

inline void addLine(std::string& file, std::string_view line) {
    file += line;
    file += "\r\n";
}

// totals: the pack's payments, benefits and contributions, blank for none.
inline std::string packHeader(std::string_view form, long documents, std::string_view totals = " = = ") {
    std::string file;
    addLine(file, "ЗГЛВ=1.3="_w);
    addLine(file, "<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="_w);
    addLine(file, std::string("ТИПД="_w) + std::string(form) + "=" + std::to_string(documents) + "=" +
                      std::string(totals) + "=>");
    return file;
}

// One ПУ-2 document with the given number of rows; samePerson makes every row
// the same person, the duplicate scan's longest walk.
inline std::string movementPack(long rows, bool samePerson) {
    std::string file = packHeader("ПУ-2"_w, 1);
    addLine(file, std::string("<ПУ-2=И=123456789= = ="_w) + std::to_string(rows) + "=2001122=01/06/2004=2=2004=");
    for (long i = 0; i < rows; ++i) {
        const std::string day = std::to_string(1 + i % 28);
        addLine(file, std::string("ДВИЖ=ПЕТРОВ=П=П="_w) + personalNumber(samePerson ? 0 : i) + "=" +
                          (day.size() == 1 ? "0" : "") + day + "/05/2004=01= = = =" + (i + 1 == rows ? ">" : ""));
    }
    return file;
}

// ПУ-3 documents, each with twelve months of accruals and two periods of
// service: 15 lines a document.
inline std::string individualPack(long documents) {
    const std::string totals = std::to_string(12000 * documents) + "= =" + std::to_string(1200 * documents);
    std::string file = packHeader("ПУ-3"_w, documents, totals);
    for (long d = 0; d < documents; ++d) {
        addLine(file, std::string("<ПУ-3=И=123456789="_w) + personalNumber(d) +
                          std::string("=ИВАНОВ=И=И=01= = = = =12000= =1200=12=2=15/12/2004=1234=2004="_w));
        for (int month = 1; month <= 12; ++month)
            addLine(file, std::string("НЧСЛ="_w) + std::to_string(month) + "=1000=0=100=");
        addLine(file, "СТАЖ=01/01/2004=30/06/2004= =ТРУДУВ= = ="_w);
        addLine(file, "СТАЖ=01/07/2004=31/12/2004= =ТРУДУВ= = =>"_w);
    }
    return file;
}

}  // namespace packgen
