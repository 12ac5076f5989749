// Date texts for test cases that are relative to today.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace testdates {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::years;

// "dd/mm/yyyy".
inline std::string dateText(sys_days date) {
    const std::chrono::year_month_day ymd{date};
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    return text;
}

// The machine's local date, as the library reads it when no test fixed it.
inline sys_days systemToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    return sys_days{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                    day{static_cast<unsigned>(local.tm_mday)}};
}

// The same day and month some years away (28 February for 29 February).
inline sys_days yearsFrom(sys_days date, int count) {
    std::chrono::year_month_day ymd{date};
    std::chrono::year_month_day moved{ymd.year() + years{count}, ymd.month(), ymd.day()};
    if (!moved.ok()) moved = {moved.year(), moved.month(), std::chrono::day{28}};
    return sys_days{moved};
}

inline int yearOf(sys_days date) { return static_cast<int>(std::chrono::year_month_day{date}.year()); }

}  // namespace testdates
