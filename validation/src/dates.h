// Dates as the forms write them ("dd/mm/yyyy"), comparisons with today and
// with each other, and the reporting period of a document.
//
// Every rule that needs a date parses its text here; a text that gives no
// date is reported by the rule whose field it is (error 57) and skips every
// comparison made by other rules. Today's date comes from clock.h.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nortak {

struct ParsedDate {
    // Midnight of the date. A lenient date with day or month 0 counts as the
    // first day or month (a day beyond 31 of month 0 as the 31st);
    // 29 February of 1900 or 2100 as 1 March.
    std::chrono::sys_days time;
    // The numbers as written.
    int year = 0;
    int month = 0;
    int day = 0;
};

enum class DateRule { Strict, Lenient };

// Strict: a calendar day of the years 1000..9999 (29 February in every year
// divisible by 4). Lenient: day and month may also be 0 ("00", not given).
// Only the birth dates of a questionnaire are read leniently.
std::optional<ParsedDate> parseDate(std::string_view text, DateRule rule = DateRule::Strict);

// A date as the platform's own conversion reads it: a strict date that is
// also a day of the Gregorian calendar (no 29 February 1900 or 2100). The
// checks that only take a month or a year from another field's date use it.
std::optional<ParsedDate> calendarDate(std::string_view text);

// Later than today; today itself is not after today.
bool dateAfterToday(const ParsedDate& date);

// a is later than b.
bool dateGreater(const ParsedDate& a, const ParsedDate& b);

// Full years from earlier to later (an age when earlier is a birth date);
// -1 when later is not after earlier.
int dateDiff(const ParsedDate& later, const ParsedDate& earlier);

// The year of today's date.
int currentYear();

// "1", "2", "3", "4", "12", "23", "34", "123", "234" or "1234".
bool isQuartersCode(std::string_view quarters);

enum class PeriodEdge { Start, End };

// Day and month ("dd/mm/") of the first or last day of the quarters; the
// caller appends the year. Empty quarters mean the whole year (01/01/ and
// 31/12/); any other text that is no quarters code gives the empty text.
std::string quarterDate(std::string_view quarters, PeriodEdge edge);

// The bounds of a document's reporting period. A bound whose text gives no
// strict date is absent, and rules skip their tests against it.
struct ReportingPeriod {
    std::optional<ParsedDate> start;
    std::optional<ParsedDate> end;
};

// The two period texts of a document: in format version "1.3" its quarters
// code and report year ("23", "2003": 01/04/2003 to 30/09/2003), in the older
// versions the start and end dates themselves.
ReportingPeriod reportingPeriod(std::string_view periodStart, std::string_view periodEnd,
                                std::string_view formatVersion);

}  // namespace nortak
