#include "dates.h"

#include <algorithm>

#include "text_utils.h"

namespace nortak {

namespace {

constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::chrono::sys_days timeValue(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day first{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(std::max(month, 1))},
                               std::chrono::day{1}};
    return sys_days{first} + days{std::max(day, 1) - 1};
}

}  // namespace

std::optional<ParsedDate> parseDate(std::string_view text, DateRule rule) {
    const std::size_t first = text.find('/');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;

    const auto day = parseInteger(text.substr(0, first));
    const auto month = parseInteger(text.substr(first + 1, second - first - 1));
    const auto year = parseInteger(text.substr(second + 1));
    if (!day || !month || !year) return std::nullopt;

    const std::int64_t lowest = rule == DateRule::Strict ? 1 : 0;
    if (*day < lowest || *month < lowest || *month > 12) return std::nullopt;
    if (*year < 1000 || *year > 9999) return std::nullopt;
    if (*month != 0) {
        if (*day > kMonthDays[*month - 1]) return std::nullopt;
        if (*month == 2 && *day == 29 && *year % 4 != 0) return std::nullopt;
    }

    ParsedDate date;
    date.year = static_cast<int>(*year);
    date.month = static_cast<int>(*month);
    // Without a month the day is not bounded by one; its time value is.
    date.day = static_cast<int>(std::min<std::int64_t>(*day, 65535));
    date.time = timeValue(date.year, date.month, std::min(date.day, 31));
    return date;
}

}  // namespace nortak
