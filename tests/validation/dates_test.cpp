/*
 * Tests the library's date helpers. A FixedToday object pins what today() and currentYear() return
 * while it lives, so the rules that compare with today are checked both under a pin and against
 * the machine clock. parseDate turns dd/mm/yyyy text into ParsedDate values, and dateGreater
 * compares their time values. dateDiff works on the numbers as written. Quarters codes map to the
 * day and month of each bound, and reportingPeriod builds the bounds from a code and a year in
 * 1.3, or from two dates in older versions.
 */
#include <gtest/gtest.h>

#include "clock.h"
#include "date_text.h"
#include "dates.h"

using namespace nortak;
using namespace std::chrono;
using testdates::dateText;

namespace {

constexpr sys_days kFixedToday = 2003y / May / 15;

// A failed parse is recorded as a test failure, but a default ParsedDate is still returned, so the
// calling check fails instead of the test stopping.
ParsedDate date(const std::string& text) {
    auto parsed = parseDate(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(ParsedDate{});
}

}  // namespace

// The inner block ends the pin's lifetime. After it, today() and currentYear() must again follow
// the machine's local date as systemToday reads it.
TEST(Clock, FixedDateHoldsUntilReleased) {
    {
        FixedToday fixed(kFixedToday);
        EXPECT_EQ(today(), kFixedToday);
        EXPECT_EQ(currentYear(), 2003);
    }
    EXPECT_EQ(today(), testdates::systemToday());
    EXPECT_EQ(currentYear(), testdates::yearOf(testdates::systemToday()));
}

// Only a strictly later date counts: 15/05/2003 equals the pinned day and gives false, while
// 16/05/2003 gives true.
TEST(DateAfterToday, TodayItselfIsNotAfterToday) {
    FixedToday fixed(kFixedToday);
    EXPECT_FALSE(dateAfterToday(date("15/05/2003")));
    EXPECT_TRUE(dateAfterToday(date("16/05/2003")));
    EXPECT_FALSE(dateAfterToday(date("14/05/2003")));
    EXPECT_TRUE(dateAfterToday(date("01/01/9999")));
}

// No FixedToday is active here. dateText writes the machine's date as dd/mm/yyyy, so this test
// goes through parseDate like the others.
TEST(DateAfterToday, FollowsTheMachineClock) {
    const sys_days now = testdates::systemToday();
    EXPECT_FALSE(dateAfterToday(date(dateText(now))));
    EXPECT_TRUE(dateAfterToday(date(dateText(now + days{1}))));
}

// dateGreater is strict, so equal dates give false.
TEST(DateGreater, ComparesTimeValues) {
    EXPECT_TRUE(dateGreater(date("02/01/2003"), date("01/01/2003")));
    EXPECT_FALSE(dateGreater(date("01/01/2003"), date("01/01/2003")));
    EXPECT_FALSE(dateGreater(date("31/12/2002"), date("01/01/2003")));
    // 29 February 1900 stands for 1 March: after 28 February, not after 1 March.
    EXPECT_TRUE(dateGreater(date("29/02/1900"), date("28/02/1900")));
    EXPECT_FALSE(dateGreater(date("29/02/1900"), date("01/03/1900")));
    // A lenient birth date without day and month counts from 1 January.
    const auto unknownDay = parseDate("00/00/1950", DateRule::Lenient);
    ASSERT_TRUE(unknownDay);
    EXPECT_FALSE(dateGreater(*unknownDay, date("01/01/1950")));
    EXPECT_TRUE(dateGreater(date("02/01/1950"), *unknownDay));
}

// dateDiff counts full years from the second date to the first and gives -1 unless the first date
// is later. For example, 15/04/2003 against 16/04/1975 is 28 years less the anniversary not yet
// reached, which is 27. One day after the second date gives 0.
TEST(DateDiff, FullYearsOrMinusOne) {
    EXPECT_EQ(dateDiff(date("15/04/2003"), date("16/04/1975")), 27);
    EXPECT_EQ(dateDiff(date("16/04/2003"), date("16/04/1975")), 28);
    EXPECT_EQ(dateDiff(date("16/04/1975"), date("16/04/1975")), -1);
    EXPECT_EQ(dateDiff(date("15/04/1975"), date("16/04/1975")), -1);
    EXPECT_EQ(dateDiff(date("17/04/1975"), date("16/04/1975")), 0);
    EXPECT_EQ(dateDiff(date("01/03/2003"), date("15/04/1975")), 27);
    // The numbers as written count: month 0 is before every month.
    const auto noMonth = parseDate("00/00/1950", DateRule::Lenient);
    ASSERT_TRUE(noMonth);
    // 1964 minus 1950 is 14, and January comes after month 0, so no year is taken off.
    EXPECT_EQ(dateDiff(date("01/01/1964"), *noMonth), 14);
}

// Leap days follow the full Gregorian rule: 2000 keeps 29 February, while 1900 and 2100 lose it.
// parseDate still accepts 29/02/1900.
TEST(CalendarDate, RejectsLeapDaysTheCalendarDoesNotHave) {
    EXPECT_TRUE(calendarDate("29/02/2004"));
    EXPECT_TRUE(calendarDate("29/02/2000"));
    EXPECT_FALSE(calendarDate("29/02/1900"));
    EXPECT_FALSE(calendarDate("29/02/2100"));
    EXPECT_FALSE(calendarDate("31/04/2003"));
    EXPECT_FALSE(calendarDate("00/05/2003"));
    EXPECT_EQ(calendarDate("15/05/2003")->month, 5);
}

// The valid codes are runs of neighbouring quarters in rising order. Gaps, reversed order, blanks,
// leading zeros, quarter 5 and the empty text are all refused.
TEST(QuartersCode, TheTenCodes) {
    for (const char* code : {"1", "2", "3", "4", "12", "23", "34", "123", "234", "1234"})
        EXPECT_TRUE(isQuartersCode(code)) << code;
    for (const char* other : {"", "0", "5", "13", "21", "124", "12345", "1 ", " 1", "01"})
        EXPECT_FALSE(isQuartersCode(other)) << other;
}

// quarterDate gives only the dd/mm/ part of a bound. The empty code means the whole year even
// though isQuartersCode refuses it, and unknown codes give empty text.
TEST(QuarterDate, DayAndMonthOfEachEdge) {
    struct Case {
        const char* quarters;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {"1", "01/01/", "31/03/"},    {"2", "01/04/", "30/06/"},    {"3", "01/07/", "30/09/"},
        {"4", "01/10/", "31/12/"},    {"12", "01/01/", "30/06/"},   {"23", "01/04/", "30/09/"},
        {"34", "01/07/", "31/12/"},   {"123", "01/01/", "30/09/"},  {"234", "01/04/", "31/12/"},
        {"1234", "01/01/", "31/12/"}, {"", "01/01/", "31/12/"},     {"5", "", ""},
        {"13", "", ""},               {"x", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quarterDate(c.quarters, PeriodEdge::Start), c.start) << c.quarters;
        EXPECT_EQ(quarterDate(c.quarters, PeriodEdge::End), c.end) << c.quarters;
    }
}

// Every quarters code, with dates on both sides of both bounds.
TEST(ReportingPeriod, QuartersAndYearInVersion13) {
    struct Case {
        const char* quarters;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"1", "01/01/2003", "31/03/2003"},    {"2", "01/04/2003", "30/06/2003"},
        {"3", "01/07/2003", "30/09/2003"},    {"4", "01/10/2003", "31/12/2003"},
        {"12", "01/01/2003", "30/06/2003"},   {"23", "01/04/2003", "30/09/2003"},
        {"34", "01/07/2003", "31/12/2003"},   {"123", "01/01/2003", "30/09/2003"},
        {"234", "01/04/2003", "31/12/2003"},  {"1234", "01/01/2003", "31/12/2003"},
        {"", "01/01/2003", "31/12/2003"},
    };
    for (const auto& c : cases) {
        const auto period = reportingPeriod(c.quarters, "2003", "1.3");
        ASSERT_TRUE(period.start && period.end) << c.quarters;
        const sys_days first = date(c.first).time, last = date(c.last).time;
        EXPECT_EQ(period.start->time, first) << c.quarters;
        EXPECT_EQ(period.end->time, last) << c.quarters;
        // Days built straight from sys_days on each side show that both bounds are inclusive: the
        // start is after the day before but not after itself, and the same holds for the end.
        const ParsedDate dayBefore{first - days{1}}, dayAfter{last + days{1}};
        EXPECT_TRUE(dateGreater(*period.start, dayBefore)) << c.quarters;
        EXPECT_FALSE(dateGreater(*period.start, *period.start)) << c.quarters;
        EXPECT_FALSE(dateGreater(*period.end, *period.end)) << c.quarters;
        EXPECT_TRUE(dateGreater(dayAfter, *period.end)) << c.quarters;
    }
}

// Both bounds stay absent when the code is not a valid one, or when the year is empty, two digits,
// or not a number.
TEST(ReportingPeriod, WithoutAValidCodeOrYearNoBoundIsKnown) {
    for (const auto& [quarters, year] : {std::pair{"5", "2003"}, {"13", "2003"}, {"1", ""}, {"1", "03"}, {"1", "x"}}) {
        const auto period = reportingPeriod(quarters, year, "1.3");
        EXPECT_FALSE(period.start) << quarters << " " << year;
        EXPECT_FALSE(period.end) << quarters << " " << year;
    }
}

// Before version 1.3 the two arguments are read as the start and end dates themselves.
TEST(ReportingPeriod, OlderVersionsGiveTheDatesThemselves) {
    for (const char* version : {"1.0", "1.1", "1.2"}) {
        const auto period = reportingPeriod("01/04/2003", "30/09/2003", version);
        ASSERT_TRUE(period.start && period.end) << version;
        EXPECT_EQ(period.start->time, date("01/04/2003").time);
        EXPECT_EQ(period.end->time, date("30/09/2003").time);
        // A quarters code means nothing there; a date that does not parse is absent.
        const auto codes = reportingPeriod("23", "2003", version);
        EXPECT_FALSE(codes.start);
        EXPECT_FALSE(codes.end);
        EXPECT_FALSE(reportingPeriod("31/02/2003", "30/09/2003", version).start);
    }
}
