// Rules of the hiring and dismissal document in the older file formats,
// which only the whole-file check reaches.
#include "employment_checks.h"

#include <gtest/gtest.h>

#include "clock.h"
#include "codec/cp1251.h"
#include "rule_findings.h"

using namespace nortak;
using namespace codec::literals;

// Empty text and one or two digits pass. "001" gives 1027 for its length, and any non-digit,
// blanks included, gives 1037.
TEST(ContractCode, DigitsAndAtMostTwo) {
    EXPECT_EQ(findingsOf([] { checkContractCode(""); }), "");
    EXPECT_EQ(findingsOf([] { checkContractCode("01"); }), "");
    EXPECT_EQ(findingsOf([] { checkContractCode("1"); }), "");
    EXPECT_EQ(findingsOf([] { checkContractCode("001"); }), "1027");
    EXPECT_EQ(findingsOf([] { checkContractCode("0x"); }), "1037");
    EXPECT_EQ(findingsOf([] { checkContractCode("  "); }), "1037");
}

// For types И, К and Р, an empty code passes in 1.2 without a hiring date, gives 1031 next to a
// hiring date in 1.0, and is required (1038) in 1.3. Type О with no code and a date passes, and
// the code 03 gives 1105.
TEST(HireCode, EmptyCodeBeforeTheLatestFormatNeedsAHiringDate) {
    for (std::string_view type : {"И"_w, "К"_w, "Р"_w}) {
        EXPECT_EQ(findingsOf([&] { checkHireCode("", type, "", "1.2"); }), "");
        EXPECT_EQ(findingsOf([&] { checkHireCode("", type, "01/02/2003", "1.0"); }), "1031");
        EXPECT_EQ(findingsOf([&] { checkHireCode("", type, "", "1.3"); }), "1038");
    }
    EXPECT_EQ(findingsOf([] { checkHireCode("", "О"_w, "01/02/2003", "1.1"); }), "");
    EXPECT_EQ(findingsOf([] { checkHireCode("03", "И"_w, "", "1.2"); }), "1105");
}

// Findings join in the order the checks run: "1" with hire code 01 gives 1105 then 1034, and "012"
// gives 1027 then 1105. A dismissal date without a code gives 1032, a code on type О gives 1030,
// and 03 gives 1105 for both И and Р.
TEST(DismissCode, OlderFormatsJudgeTheCode) {
    struct Case {
        std::string_view code, type, hireCode, dismissDate;
        const char* findings;
    } const cases[] = {
        {"02", "И"_w, "01", "", "1034"},
        {"01", "И"_w, "01", "", ""},
        {"01", "И"_w, "", "", ""},
        {"03", "И"_w, "03", "", "1105"},
        {"03", "Р"_w, "", "", "1105"},
        {"01", "О"_w, "", "", "1030"},
        {"1", "И"_w, "01", "", "11051034"},
        {"", "И"_w, "01", "31/03/2003", "1032"},
        {"", "И"_w, "01", "", ""},
        {"012", "И"_w, "", "", "10271105"},
    };
    // Every row must give the same findings in 1.0, 1.1 and 1.2, so these three versions share one
    // rule.
    for (const auto& c : cases)
        for (std::string_view version : {"1.0", "1.1", "1.2"})
            EXPECT_EQ(findingsOf([&] { checkDismissCode(c.code, c.type, c.hireCode, c.dismissDate, version); }),
                      c.findings)
                << c.code << " " << c.hireCode << " " << version;
}

// In 1.3 a filled code gives 1116, and a dismissal date with an empty code gives nothing, so the
// 1032 of the older formats does not apply.
TEST(DismissCode, LatestFormatOnlyAsksForItToStayEmpty) {
    EXPECT_EQ(findingsOf([] { checkDismissCode("02", "И"_w, "01", "", "1.3"); }), "1116");
    EXPECT_EQ(findingsOf([] { checkDismissCode("", "И"_w, "01", "31/03/2003", "1.3"); }), "");
}

namespace {

using namespace std::chrono;

// Every rule below compares with this day.
constexpr sys_days kToday = 2004y / June / 15;
// The day after kToday, which the checks below treat as after today and flag with 1064.
constexpr std::string_view kTomorrow = "16/06/2004";

// The member pins today() to kToday for each test of this fixture and releases it when the test
// object is destroyed.
class EmploymentDates : public ::testing::Test {
protected:
    FixedToday today_{kToday};
};

}  // namespace

// In 1.3 a filled start gives 1116. In older formats an empty start gives 1038 and a bad one gives
// 1057. The 1999 row shows the order: 1058 (after the end), 1065 (fill date before the start),
// 1066 (the 1999 date), 1101 (pack date after the start). A start after today gives 1064 alone,
// even though the kTomorrow row's end, fill and pack dates would raise other codes.
TEST_F(EmploymentDates, PeriodStartOfTheHeader) {
    struct Case {
        std::string_view start, end, fill, pack, version;
        const char* findings;
    } const cases[] = {
        {"", "", "", "", "1.3", ""},
        {"01/01/2003", "", "", "", "1.3", "1116"},
        {"x", "", "", "", "1.3", "1116"},
        {"", "", "", "", "1.2", "1038"},
        {"31/02/2003", "", "", "", "1.2", "1057"},
        {"01/04/2003", "30/06/2003", "15/07/2003", "01/04/2003", "1.2", ""},
        {"01/04/2003", "31/03/2003", "", "", "1.2", "1058"},
        {"01/04/2003", "30/06/2003", "", "01/05/2003", "1.0", "1101"},
        {"01/01/1999", "", "", "", "1.1", "1066"},
        {"01/04/2003", "30/06/2003", "15/03/2003", "", "1.2", "1065"},
        {"01/04/1999", "31/03/1999", "01/01/1999", "01/05/1999", "1.2", "1058106510661101"},
        {kTomorrow, "01/01/2004", "01/01/2004", "01/01/2005", "1.2", "1064"},  // nothing after 64
        {"15/06/2004", "", "", "", "1.2", ""},                                 // today is not after today
        {"01/04/2003", "x", "y", "z", "1.2", ""},  // dates of other fields that are none are skipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] { checkEmploymentPeriodStart(c.start, c.end, c.fill, c.pack, c.version); }),
                  c.findings)
            << c.start << " " << c.version;
}

// The end follows the same 1.3, 1038 and 1057 rules. It then gives 1058 when it is before the
// start, 1066 for the 1999 date, and 1102 when the pack date is before it, in that order. Unlike
// the start, an end after today is accepted.
TEST_F(EmploymentDates, PeriodEndOfTheHeader) {
    struct Case {
        std::string_view end, start, pack, version;
        const char* findings;
    } const cases[] = {
        {"", "", "", "1.3", ""},
        {"31/03/2003", "", "", "1.3", "1116"},
        {"", "", "", "1.2", "1038"},
        {"31/04/2003", "", "", "1.2", "1057"},
        {"30/06/2003", "01/04/2003", "30/06/2003", "1.2", ""},
        {"31/03/2003", "01/04/2003", "", "1.2", "1058"},
        {"31/12/1999", "", "", "1.2", "1066"},
        {"30/06/2003", "01/04/2003", "31/05/2003", "1.2", "1102"},
        {"31/12/1999", "01/01/2000", "30/11/1999", "1.2", "105810661102"},
        {kTomorrow, "01/01/2005", "01/01/2004", "1.2", ""},  // a period may end after today
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] { checkEmploymentPeriodEnd(c.end, c.start, c.pack, c.version); }), c.findings)
            << c.end << " " << c.version;
}

// In 1.3 the period comes from a quarters code and a year; before that it comes from two dates. A
// hiring date before the period gives 1101 and one after it gives 1102. A hiring date later than
// the dismissal date gives 1059 for И and К but not for Р. An empty date with И gives 1029, and
// type О with a date gives 1030. A bad date still reaches that check: 31/04/2003 gives 1057 then
// 1030.
TEST_F(EmploymentDates, HiringDateOfARow) {
    struct Case {
        std::string_view hire, type, dismiss, code, periodStart, periodEnd, version;
        const char* findings;
    } const cases[] = {
        {"", "И"_w, "", "", "2", "2003", "1.3", "1029"},
        {"", "К"_w, "01/05/2003", "", "2", "2003", "1.3", ""},
        {"", "Р"_w, "", "01", "", "", "1.3", "1038"},
        {"", "Р"_w, "", "02", "", "", "1.3", "1038"},
        {"", "Р"_w, "", "03", "", "", "1.3", ""},
        {"", "О"_w, "", "", "", "", "1.3", ""},
        {"15/05/2003", "О"_w, "", "", "", "", "1.3", "1030"},
        {"15/05/2003", "И"_w, "", "01", "2", "2003", "1.3", ""},
        {"15/05/2003", "И"_w, "", "01", "1", "2003", "1.3", "1102"},
        {"15/05/2003", "И"_w, "", "01", "34", "2003", "1.3", "1101"},
        {"15/05/2003", "И"_w, "", "01", "", "2003", "1.3", ""},      // no quarters: the whole year
        {"15/05/2003", "И"_w, "", "01", "", "2002", "1.3", "1102"},
        {"15/05/2003", "И"_w, "", "01", "5", "2003", "1.3", ""},     // no period to test against
        {"15/05/2003", "И"_w, "", "01", "2", "", "1.3", ""},
        {"15/05/2003", "И"_w, "14/05/2003", "01", "2", "2003", "1.3", "1059"},
        {"15/05/2003", "К"_w, "14/05/2003", "01", "2", "2003", "1.3", "1059"},
        {"15/05/2003", "И"_w, "15/05/2003", "01", "2", "2003", "1.3", ""},
        {"15/05/2003", "Р"_w, "14/05/2003", "01", "2", "2003", "1.3", ""},
        {"15/05/2003", "Р"_w, "", "03", "2", "2003", "1.3", "1116"},
        {"31/04/2003", "О"_w, "", "", "2", "2003", "1.3", "10571030"},
        {kTomorrow, "И"_w, "01/01/2004", "01", "1", "2004", "1.3", "1064"},
        {"15/05/2003", "И"_w, "", "01", "01/04/2003", "30/06/2003", "1.2", ""},
        {"15/03/2003", "И"_w, "", "01", "01/04/2003", "30/06/2003", "1.2", "1101"},
        {"15/07/2003", "И"_w, "", "01", "01/04/2003", "30/06/2003", "1.1", "1102"},
        {"15/07/2003", "И"_w, "", "01", "x", "30/06/2003", "1.2", ""},  // the end waits for a start
        {"15/07/2003", "И"_w, "", "01", "01/04/2003", "x", "1.2", ""},
        {"15/07/2003", "И"_w, "", "01", "2", "2003", "1.2", ""},  // quarters are no dates before 1.3
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] {
                      // reportingPeriod runs first, so the check receives bounds that are already
                      // parsed or absent.
                      checkHireDate(c.hire, c.type, c.dismiss, c.code,
                                    reportingPeriod(c.periodStart, c.periodEnd, c.version));
                  }),
                  c.findings)
            << c.hire << " " << c.periodStart << " " << c.periodEnd << " " << c.version;
}

// A dismissal date before the period gives 1101 and one after it gives 1102. Type О gives 1030 and
// type Р gives 1116, and "x" with Р gives 1057 then 1116. The pinned day itself passes, while
// kTomorrow gives 1064.
TEST_F(EmploymentDates, DismissalDateOfARow) {
    struct Case {
        std::string_view dismiss, type, periodStart, periodEnd, version;
        const char* findings;
    } const cases[] = {
        {"", "Р"_w, "2", "2003", "1.3", ""},
        {"15/05/2003", "И"_w, "2", "2003", "1.3", ""},
        {"15/05/2003", "И"_w, "1", "2003", "1.3", "1102"},
        {"15/05/2003", "К"_w, "34", "2003", "1.3", "1101"},
        {"15/05/2003", "О"_w, "2", "2003", "1.3", "1030"},
        {"15/05/2003", "Р"_w, "2", "2003", "1.3", "1116"},
        {"x", "Р"_w, "2", "2003", "1.3", "10571116"},
        {kTomorrow, "И"_w, "1", "2004", "1.3", "1064"},
        {"15/06/2004", "И"_w, "2", "2004", "1.3", ""},
        {"15/07/2003", "И"_w, "01/04/2003", "30/06/2003", "1.2", "1102"},
        {"15/03/2003", "И"_w, "01/04/2003", "30/06/2003", "1.2", "1101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] {
                      checkDismissDate(c.dismiss, c.type, reportingPeriod(c.periodStart, c.periodEnd, c.version));
                  }),
                  c.findings)
            << c.dismiss << " " << c.periodStart << " " << c.version;
}
