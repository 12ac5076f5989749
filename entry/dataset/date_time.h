// Calendar values of the tables: a date is a whole day, a date-time a moment
// to the millisecond, both in local civil time without a zone. Text forms:
// "dd/mm/yyyy" (entry and display), ISO 8601 in the table files.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::dataset {

struct Date {
    std::int32_t days = 0;  // since 1970-01-01
    auto operator<=>(const Date&) const = default;
};

struct DateTime {
    std::int64_t ms = 0;  // since 1970-01-01 00:00:00.000
    auto operator<=>(const DateTime&) const = default;
    Date date() const;
};

struct CivilDate {
    int year = 0, month = 0, day = 0;
};

// A valid date in years 1..9999, or nothing.
std::optional<Date> makeDate(int year, int month, int day);
CivilDate civil(Date date);
DateTime atMidnight(Date date);
DateTime makeDateTime(Date date, int hour, int minute, int second, int ms = 0);

Date today();
DateTime now();

// "dd/mm/yyyy"; also "d/m/yyyy" and "dd/mm" (the current year). Blanks
// around the text are ignored; anything else is no date.
std::optional<Date> parseDateText(std::string_view text);
std::string dateText(Date date);                 // "dd/mm/yyyy"
std::string dateTimeText(DateTime moment);       // "dd/mm/yyyy hh:mm:ss"

std::string isoDate(Date date);                  // "yyyy-mm-dd"
std::string isoDateTime(DateTime moment);        // "yyyy-mm-dd hh:mm:ss.mmm"
std::optional<Date> parseIsoDate(std::string_view text);
std::optional<DateTime> parseIsoDateTime(std::string_view text);

}  // namespace ambrel::dataset
