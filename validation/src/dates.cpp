/*
 * Turns "dd/mm/yyyy" texts into ParsedDate, which keeps the numbers as written and a sys_days
 * value that every comparison uses. parseDate bounds each field by a month table that allows 29
 * February in any year divisible by 4; calendarDate then drops the 29th in Gregorian non-leap
 * years. Comparisons with today go through clock.h. Quarter codes give day-and-month prefixes that
 * reportingPeriod joins with the year for format "1.3".
 */
#include "dates.h"

#include <algorithm>
#include <array>

#include "clock.h"
#include "text_utils.h"

namespace nortak {

namespace {

// February has 29 days here; parseDate's own year test decides whether the 29th is allowed.
constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Month and day 0 count as 1. The day is added to the first of the month, so 29/02/1900 becomes 1
// March 1900.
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

    // Lenient reading lets day and month be 0.
    const std::int64_t lowest = rule == DateRule::Strict ? 1 : 0;
    if (*day < lowest || *month < lowest || *month > 12) return std::nullopt;
    if (*year < 1000 || *year > 9999) return std::nullopt;
    // With month 0 the day has no month to be bounded by.
    if (*month != 0) {
        if (*day > kMonthDays[*month - 1]) return std::nullopt;
        if (*month == 2 && *day == 29 && *year % 4 != 0) return std::nullopt;
    }

    ParsedDate date;
    date.year = static_cast<int>(*year);
    date.month = static_cast<int>(*month);
    // Without a month the day is not bounded by one; its time value is.
    date.day = static_cast<int>(std::min<std::int64_t>(*day, 65535));
    // Example: lenient "45/00/2001" keeps day 45 and month 0, while its time value is 31 January
    // 2001.
    date.time = timeValue(date.year, date.month, std::min(date.day, 31));
    return date;
}

std::optional<ParsedDate> calendarDate(std::string_view text) {
    auto date = parseDate(text, DateRule::Strict);
    // 29/02/1900 passes parseDate, since 1900 is divisible by 4, but is no Gregorian leap day, so
    // it gives nothing.
    if (date && date->month == 2 && date->day == 29 && !std::chrono::year{date->year}.is_leap()) return std::nullopt;
    return date;
}

bool dateAfterToday(const ParsedDate& date) { return date.time > today(); }

bool dateGreater(const ParsedDate& a, const ParsedDate& b) { return a.time > b.time; }

int dateDiff(const ParsedDate& later, const ParsedDate& earlier) {
    if (!dateGreater(later, earlier)) return -1;
    int years = later.year - earlier.year;
    // Example: from 15/06/1990 to 14/06/2020 the years differ by 30, but the day has not yet come,
    // so 29.
    if (later.month < earlier.month || (later.month == earlier.month && later.day < earlier.day)) --years;
    return years;
}

int currentYear() { return static_cast<int>(std::chrono::year_month_day{today()}.year()); }

bool isQuartersCode(std::string_view quarters) {
    static constexpr std::array<std::string_view, 10> kCodes = {"1",  "2",  "3",   "4",   "12",
                                                                "23", "34", "123", "234", "1234"};
    return std::find(kCodes.begin(), kCodes.end(), quarters) != kCodes.end();
}

std::string quarterDate(std::string_view quarters, PeriodEdge edge) {
    if (quarters.empty()) return edge == PeriodEdge::Start ? "01/01/" : "31/12/";
    if (!isQuartersCode(quarters)) return {};
    static constexpr std::array<std::string_view, 4> kStarts = {"01/01/", "01/04/", "01/07/", "01/10/"};
    static constexpr std::array<std::string_view, 4> kEnds = {"31/03/", "30/06/", "30/09/", "31/12/"};
    // The first digit picks the starting quarter and the last the ending one: "23" gives "01/04/"
    // and "30/09/".
    if (edge == PeriodEdge::Start) return std::string(kStarts[quarters.front() - '1']);
    return std::string(kEnds[quarters.back() - '1']);
}

ReportingPeriod reportingPeriod(std::string_view periodStart, std::string_view periodEnd,
                                std::string_view formatVersion) {
    // Older formats give both bounds as full dates, read strictly.
    if (formatVersion != "1.3") return {parseDate(periodStart), parseDate(periodEnd)};
    // Quarters and year: "01/04/" + "2003". Without a quarters code there is
    // no "/" left to make a date of, so both bounds are absent.
    const std::string start = quarterDate(periodStart, PeriodEdge::Start);
    const std::string end = quarterDate(periodStart, PeriodEdge::End);
    if (start.empty()) return {};
    return {parseDate(start + std::string(periodEnd)), parseDate(end + std::string(periodEnd))};
}

}  // namespace nortak
