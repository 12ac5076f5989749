// The shared and payer field checks through the library's public header.
#include "nortak.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/cp1251.h"
#include "date_text.h"

using namespace codec::literals;
using namespace testdates;

namespace {

// These values come from systemToday, the real clock, so the expected codes stay the same whatever
// day the tests run.
const std::string kToday = dateText(systemToday());
const std::string kTomorrow = dateText(systemToday() + days{1});
const int kThisYear = yearOf(systemToday());

// Year text in plain decimal, used to build dd/mm/yyyy dates and report years around kThisYear.
std::string yearText(int year) { return std::to_string(year); }

// The message text of the code at a position of the last list.
std::string message(const char* list, int position) { return GetErrorStr(GetErrNo(list, position)); }

}  // namespace

// A null registration number is handled like an empty one.
TEST(Check00RegNom, RulesInOrder) {
    struct Case {
        const char* regNo;
        const char* packRegNo;
        const char* list;
    };
    // Only nine characters are accepted: eight or ten give 1025. A non-digit gives 1037. The shape
    // rules on the first digit, characters 2-3 and characters 4-9 give 1001. A differing pack
    // number gives 1021, while an empty pack number skips that comparison.
    const Case cases[] = {
        {"", "", "1038"},
        {nullptr, nullptr, "1038"},
        {"12345678", "", "1025"},
        {"123456789", "", ""},
        {"123456789", "123456789", ""},
        {"123456789", "223456789", "1021"},
        {"000000000", "", "1001"},
        {"823456789", "", "1001"},   // first digit above 7
        {"100456789", "", "1001"},   // characters 2-3 "00"
        {"123000000", "", "1001"},   // characters 4-9 zeros
        {"12345678A", "", "1037"},
        {"1234567890", "", "1025"},
        {"12 456789", "", "1037"},
    };
    // EXPECT_STREQ compares the returned C string of codes by content.
    for (const auto& c : cases)
        EXPECT_STREQ(Check_00_RegNom(c.regNo, c.packRegNo), c.list) << (c.regNo ? c.regNo : "null");
}

// Position 1 is the first code in the list. Its message text ends with the pack's number,
// 223456789, not the document's number.
TEST(Check00RegNom, MismatchNamesThePackNumber) {
    const char* list = Check_00_RegNom("123456789", "223456789");
    EXPECT_EQ(message(list, 1),
              std::string("Ошибка:Регистрационный номер в документе не совпадает с номером в описании пачки "_w) +
                  "223456789");
}

// Lengths 1 and 2 give 1028, twelve characters give 1027 and eleven pass, so accepted lengths run
// from 3 to 11. Single blanks and hyphens pass. A leading blank gives 0046 and two blanks in a row
// give 0047.
TEST(Check00Tel, LengthAndCharacters) {
    struct Case {
        const char* phone;
        const char* list;
    };
    const Case cases[] = {
        {"", ""},
        {"12", "1028"},
        {"1", "1028"},
        {"123", ""},
        {"(017)2223344", "1027"},
        {"(017)222334", ""},
        {"222-33-44", ""},
        {"222 33 44", ""},
        {"222-33-4A", "1037"},
        {" 2223344", "0046"},
        {"222  3344", "0047"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Check_00_Tel(c.phone), c.list) << c.phone;
}

// Today passes and tomorrow gives 1064. The earliest date accepted is 1 January of last year: 31
// December of the year before draws 1067. Only dd/mm/yyyy with slashes and a real calendar day is
// read; anything else gives 1057.
TEST(Check00DDOC, RelativeToToday) {
    const std::string lastYearJan1 = "01/01/" + yearText(kThisYear - 1);
    const std::string yearBeforeLastDec31 = "31/12/" + yearText(kThisYear - 2);
    const std::string yearBeforeLastJan1 = "01/01/" + yearText(kThisYear - 2);
    struct Case {
        std::string date;
        const char* list;
    };
    const Case cases[] = {
        {"", "1038"},
        {kToday, ""},
        {kTomorrow, "1064"},
        {lastYearJan1, ""},
        {yearBeforeLastDec31, "1067"},
        {yearBeforeLastJan1, "1067"},
        {"31/02/2003", "1057"},
        {"15.05.2003", "1057"},
        {"15/05/03", "1057"},
        {"01/01/9999", "1064"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Check_00_DDOC(c.date.c_str()), c.list) << c.date;
}

// Empty quarters pass for types Р and П but give 1038 for И, К and О. Type Р with any quarters
// gives 1041. Per the cases, a fill date before the first listed quarter gives 1138, one before
// the last month of the last quarter gives 0137, and a later one passes. For example, with "2",
// 31/03 gives 1138, 01/04 gives 0137 and 01/07 passes.
TEST(Check00KVRT, QuartersAgainstTypeAndFillDate) {
    struct Case {
        const char* quarters;
        std::string_view formType;
        const char* fillDate;
        const char* list;
    };
    const Case cases[] = {
        {"", "Р"_w, "", ""},
        {"", "И"_w, "", "1038"},
        {"", "К"_w, "", "1038"},
        {"", "О"_w, "", "1038"},
        {"", "П"_w, "", ""},
        {"13", "И"_w, "", "1114"},
        {"13", "Р"_w, "", "10411114"},
        {"12", "Р"_w, "", "1041"},
        {"34", "И"_w, "15/05/2003", "1138"},
        {"12", "И"_w, "15/05/2003", "0137"},
        {"12", "И"_w, "15/06/2003", ""},
        {"2", "И"_w, "01/04/2003", "0137"},
        {"2", "И"_w, "31/03/2003", "1138"},
        {"2", "И"_w, "01/07/2003", ""},
        {"1234", "И"_w, "15/12/2003", ""},
        {"1234", "И"_w, "15/11/2003", "0137"},
        {"4", "И"_w, "15/05/2010", "1138"},  // the year is not considered
        {"34", "И"_w, "31/02/2003", ""},     // no date: no comparison
        {"34", "И"_w, "29/02/1900", ""},     // nor a day the calendar lacks
        {"34", "И"_w, "garbage", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Check_00_KVRT(c.quarters, c.formType.data(), c.fillDate), c.list)
            << c.quarters << " " << c.fillDate;
}

// 2000 is the earliest year accepted (1999 gives 1066) and the current year the latest (next year
// gives 1115). A fill date in a year before the report year gives 1120. The year's value comes
// from its leading digits: "20O3" reads as 20, so it draws 1066 as well as 1037.
TEST(Check00YEAR, YearAgainstTodayAndFillDate) {
    const std::string nextYear = yearText(kThisYear + 1);
    const std::string thisYear = yearText(kThisYear);
    struct Case {
        std::string year;
        std::string fillDate;
        const char* list;
    };
    const Case cases[] = {
        {"", "", "1038"},
        {"1999", "", "1066"},
        {"2000", "", ""},
        {thisYear, "", ""},
        {nextYear, "", "1115"},
        {"99999999999999999999999", "", "1115"},  // saturates, never wraps
        {"2003", "15/01/2002", "1120"},
        {"2003", "15/01/2003", ""},
        {"2003", "15/1/2002", ""},    // not 10 characters: not compared
        {"2003", "15/01/20O2", ""},   // no year in digits: not compared
        {"20O3", "", "10371066"},     // leading digits "20"
        {"2003x", "15/01/2002", "10371120"},
        {" 2003", "", "103700461066"},  // no leading digits
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Check_00_YEAR(c.year.c_str(), c.fillDate.c_str()), c.list) << c.year << " " << c.fillDate;
}

// Valid numbers pass the check digit. For example, 100000007 passes and 100000008 gives 1000. A
// non-digit draws both 1037 and 1000, and all zeros fail the digit test.
TEST(CheckP01UNN, CheckDigitAndShape) {
    struct Case {
        const char* unn;
        const char* list;
    };
    const Case cases[] = {
        {"100000007", ""}, {"123456783", ""},  {"100000008", "1000"}, {"12345", "1025"},
        {"", "1038"},      {"1234567890", "1025"}, {"1234A6783", "10371000"}, {"000000000", "1000"},
        {"100000010", "1000"},  // remainder 10 matches no digit
    };
    for (const auto& c : cases) EXPECT_STREQ(CheckP_01_UNN(c.unn), c.list) << c.unn;
}

// Accepted lengths run from 2 to 255 characters. An all-blank value passes because this rule
// checks length only.
TEST(CheckP03N, LengthOnly) {
    EXPECT_STREQ(CheckP_03_N(""), "1038");
    EXPECT_STREQ(CheckP_03_N("А"_w.data()), "1028");
    EXPECT_STREQ(CheckP_03_N("ОАО \"Ромашка\""_w.data()), "");
    EXPECT_STREQ(CheckP_03_N(std::string(255, 'x').c_str()), "");
    EXPECT_STREQ(CheckP_03_N(std::string(256, 'x').c_str()), "1027");
    EXPECT_STREQ(CheckP_03_N("  "), "");  // no character rule applies
}
