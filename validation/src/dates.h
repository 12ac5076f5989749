// Dates as the forms write them: "dd/mm/yyyy".
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace nortak {

struct ParsedDate {
    // Midnight of the date. A lenient date with day or month 0 counts as the
    // first day or month (a day beyond 31 of month 0 as the 31st);
    // 29 February of 1900 or 2100 as 1 March.
    std::chrono::sys_days time;
    int year = 0;
    int month = 0;
    int day = 0;
};

enum class DateRule { Strict, Lenient };

// Strict: a calendar day of the years 1000..9999 (29 February in every year
// divisible by 4). Lenient: day and month may also be 0 ("00", not given).
std::optional<ParsedDate> parseDate(std::string_view text, DateRule rule = DateRule::Strict);

}  // namespace nortak
