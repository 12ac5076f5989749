// Documents that the library finds clean on any day (their dates follow
// today's), from which each test of the checks takes away or changes what it
// is about.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "codec/cp1251.h"
#include "dataset/value.h"
#include "nortak.h"

namespace checks_test {

using Fields = std::vector<std::pair<const char*, ambrel::dataset::Value>>;
using ambrel::dataset::Value;

inline Value text(std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); }

// Today's year and the previous one, as the library's date rules see them.
inline int thisYear() { return ambrel::dataset::civil(ambrel::dataset::today()).year; }
inline std::string lastYear() { return std::to_string(thisYear() - 1); }
inline Value dayOfLastYear(int month, int day) { return Value::date(*ambrel::dataset::makeDate(thisYear() - 1, month, day)); }
inline Value dateToday() { return Value::date(ambrel::dataset::today()); }

// The personal number of the clean questionnaire's person with another
// serial, and the check digit that makes it valid.
inline Value personalNumber(int serial) {
    char body[16];
    std::snprintf(body, sizeof body, "3150475A%03dPB", serial);
    for (char check = '0'; check <= '9'; ++check) {
        const std::string number = std::string(body) + check;
        if (*CheckD_04_SN(number.c_str(), 0) == '\0') return Value::text(number);
    }
    return {};
}

// The fields of a clean document, with some of them replaced.
inline Fields with(Fields fields, const Fields& changes) {
    for (const auto& [column, value] : changes) {
        auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return std::string(f.first) == column; });
        if (same != fields.end()) same->second = value;
        else fields.emplace_back(column, value);
    }
    return fields;
}
inline Fields pu1(const Fields& changes = {}) {
    return with({{"CTIPF", text("Р")},
                 {"CFZL", text("ИВАНОВ")},
                 {"CIZL", text("ИВАН")},
                 {"COZL", text("ИВАНОВИЧ")},
                 {"CPZL", text("М")},
                 {"CGRZL", text("1")},
                 {"DRZL", Value::date(*ambrel::dataset::makeDate(1975, 4, 15))},
                 {"CMRPUN", text("МИНСК")},
                 {"CMRSTRAN", text("БЕЛАРУСЬ")},
                 {"NPASNOM", text("AB1234567")},
                 {"DPASDVYD", Value::date(*ambrel::dataset::makeDate(1995, 6, 1))},
                 {"CPASNVYD", text("РОВД")},
                 {"CPASLNOM", text("3150475A001PB8")},
                 {"NPINDEX", text("220000")},
                 {"CPADRES", text("УЛ. ЛЕСНАЯ, 1")},
                 {"CDTEL", text("2001122")},
                 {"DDOC", dateToday()}},
                changes);
}
inline Fields pu2(const Fields& changes = {}) {
    return with({{"CTIPF", text("И")},
                 {"CTELNAN", text("2001122")},
                 {"DDOC", dateToday()},
                 {"PERIOD", text("1234")},
                 {"GOD", text(lastYear())}},
                changes);
}
inline Fields movement(const Fields& changes = {}) {
    return with({{"CFZL", text("ПЕТРОВ")},
                 {"CIZL", text("П")},
                 {"COZL", text("П")},
                 {"CNZL", text("3150475A001PB8")},
                 {"DPRI", dayOfLastYear(5, 1)},
                 {"NKVDP", text("01")}},
                changes);
}
inline Fields pu3(const Fields& changes = {}) {
    return with({{"CTIPF", text("И")},
                 {"CNZL", text("3150475A001PB8")},
                 {"CFZL", text("ИВАНОВ")},
                 {"CIZL", text("И")},
                 {"COZL", text("И")},
                 {"CKKZL", text("01")},
                 {"DDOC", dateToday()},
                 {"PERIOD", text("1234")},
                 {"GOD", text(lastYear())}},
                changes);
}
inline Fields service(const Fields& changes = {}) {
    return with({{"DNPRAB", dayOfLastYear(4, 1)}, {"DNKRAB", dayOfLastYear(5, 31)}, {"KVD", text("ТРУДУВ")}},
                changes);
}

}  // namespace checks_test
