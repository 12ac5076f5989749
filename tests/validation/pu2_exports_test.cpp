// The field checks of the hiring and dismissal document and its rows, as the
// programs call them.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "date_text.h"
#include "export_cases.h"

using export_cases::messageOf;
using export_cases::w;

namespace {

// These dates are built once from the system clock when the test binary starts, so the date cases
// can pass a date equal to today and one a day later and the tests hold on any day they run.
const std::string kToday = testdates::dateText(testdates::systemToday());
const std::string kTomorrow = testdates::dateText(testdates::systemToday() + testdates::days{1});
const std::string kThisYear = std::to_string(testdates::yearOf(testdates::systemToday()));

// Each case pairs a field text with the findings expected for it: the four-digit codes the check
// reports, joined in the order it reports them and empty when the text passes, so "103700461027"
// is 1037, then 0046, then 1027.
struct OneText {
    const char* value;
    const char* findings;
};

}  // namespace

TEST(CheckC_01_TYP, AcceptsFirstCorrectingAndCancelling) {
    // A leading space before a valid letter reports three codes, because the two-character text
    // also breaks the same length rule that "ИК" breaks; a small letter gets 1037, so case counts.
    const OneText cases[] = {
        {"И", ""}, {"К", ""}, {"О", ""}, {"Р", "1037"}, {"", "1038"}, {"ИК", "1027"}, {"и", "1037"}, {" И", "103700461027"},
    };
    for (const auto& c : cases) EXPECT_STREQ(CheckC_01_TYP(w(c.value).c_str()), c.findings) << c.value;
    // A null pointer is reported like an empty text, with 1038 alone.
    EXPECT_STREQ(CheckC_01_TYP(nullptr), "1038");
}

// An empty count is missing (1038) in a hiring document but reads as zero in "О", so an empty
// count there still gives 1017 when one row follows; a zero count gives 1055 only outside "О", and
// a text that is no number is never compared with the actual count.
TEST(CheckC_04_KOL, CountAgainstTheRowsThatFollow) {
    struct Case {
        const char* count;
        const char* type;
        int actual;
        const char* findings;
    } const cases[] = {
        {"2", "И", 2, ""},
        {"3", "И", 2, "1017"},
        {"0", "И", 0, "1055"},
        {"-1", "К", -1, "10371055"},
        {"", "И", 0, "1038"},
        {"", "О", 0, ""},
        {"", "О", 1, "1017"},
        {"0", "О", 0, ""},
        {"x", "О", 0, "1037"},  // not a number: 0 in a cancelling document
        {"x", "И", 5, "1037"},  // not a number: no comparison
        {"123456", "И", 123456, "1027"},
        {"99999999999999999999", "И", INT_MAX, "10171027"},  // saturates, never wraps to a match
    };
    // The stream after each EXPECT names the inputs of a failing case, since the loop alone would
    // not show which row broke.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckC_04_KOL(w(c.count).c_str(), w(c.type).c_str(), c.actual), c.findings)
            << c.count << " " << c.type << " " << c.actual;
}

// messageOf reads the text kept for the last 1017, and that text ends with the actual count passed
// in, not the declared one: declared 3 and actual 2 gives a message ending in 2. ASSERT stops the
// test when 1017 is not raised, so a message is never read that this call did not set.
TEST(CheckC_04_KOL, DifferenceNamesTheRowsCounted) {
    ASSERT_STREQ(CheckC_04_KOL("3", w("И").c_str(), 2), "1017");
    EXPECT_EQ(messageOf(1017), "Ошибка:Число записей \"ДВИЖ\" в описании документа не равно реальному 2");
    ASSERT_STREQ(CheckC_04_KOL("", w("О").c_str(), 1), "1017");
    EXPECT_EQ(messageOf(1017), "Ошибка:Число записей \"ДВИЖ\" в описании документа не равно реальному 1");
}

// Cases by which: 1 takes a name of more than one letter (one letter gives 1028), while 2 and 3
// take a single letter (two letters give 1027). Empty gives 1038 for 1 and 2 but 0039 for 3. Only
// the low byte of which decides, so 0x103 acts as 3 and 0x101 as 1. A small-letter surname passes,
// a digit gives 1037, and a leading space gives only 0046.
TEST(CheckD_01_FIO, SurnameAndInitials) {
    struct Case {
        const char* value;
        int which;
        const char* findings;
    } const cases[] = {
        {"ИВАНОВ", 1, ""},   {"", 1, "1038"},     {"", 2, "1038"},       {"", 3, "0039"},
        {"И", 1, "1028"},    {"И", 2, ""},        {"И", 3, ""},          {"ИВ", 2, "1027"},
        {"ИВ", 3, "1027"},   {"иванов", 1, ""},   {"ИВАНОВ1", 1, "1037"}, {"", 0x103, "0039"},  // low byte
        {"И", 0x101, "1028"}, {" ИВАНОВ", 1, "0046"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckD_01_FIO(w(c.value).c_str(), c.which), c.findings) << c.value << " " << c.which;
    // With which 2 the long text breaks the general length rule and the single-letter rule, and
    // each reports its own 1027, so the code appears twice.
    const std::string longSurname = w("ИВАНОВА-ПЕТРОВА-СИДОРОВА-ОРЛОВА");  // 31 letters
    EXPECT_STREQ(CheckD_01_FIO(longSurname.c_str(), 1), "1027");
    EXPECT_STREQ(CheckD_01_FIO(longSurname.c_str(), 2), "10271027");  // name rule and initial rule
}

TEST(CheckD_04_SN, InsuranceNumberOfARow) {
    // The mode set here persists across calls, so this test sets it to 0 before any case and does
    // not rely on the order the tests run in.
    SetModeNotLN(0);
    struct Case {
        const char* number;
        int isReg;
        const char* findings;
    } const cases[] = {
        {"", 0, "1038"},
        {"", 1, "1038"},
        {"3150475A001PB8", 1, ""},
        {"3150475A001PB9", 0, "1069"},
        {"3150475A001VA7", 0, ""},
        {"3150475A001VA7", 1, "1124"},
        {"3150475A001VF2", 1, "1124"},
        {"3150475А001РВ8", 0, ""},  // Cyrillic look-alikes read as Latin
        {"31504755001PB3", 0, ""},  // a digit in position 8
        {"3150475a001PB8", 0, "10371069"},
        {"00000000000000", 0, "1069"},
    };
    // isReg 1 rejects with 1124 some numbers that pass when it is 0. A number that differs from a
    // passing one only in its last character gives 1069. A small letter gives 1037 followed by
    // 1069, and all zeros give 1069 alone.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckD_04_SN(w(c.number).c_str(), c.isReg), c.findings) << c.number << " " << c.isReg;
}

TEST(CheckD_04_SN, CodedNumbersInTheModeWithoutPersonalNumbers) {
    // The coded text is made before the mode changes. In mode 1 only the coded form passes and
    // plain text fails as 1037 then 1069; in mode 0 the coded form fails the same way. The last
    // line returns the mode to 0 so later tests in the same process see the default.
    const std::string coded = CodeLn("3150475A001PB8");
    SetModeNotLN(1);
    EXPECT_STREQ(CheckD_04_SN(coded.c_str(), 0), "");
    EXPECT_STREQ(CheckD_04_SN("3150475A001PB8", 0), "10371069");  // plain text is no coded number
    EXPECT_STREQ(CheckD_04_SN("", 0), "1038");
    SetModeNotLN(0);
    EXPECT_STREQ(CheckD_04_SN(coded.c_str(), 0), "10371069");
}

TEST(CheckD_06_KODP, ContractKindAtHiring) {
    struct Case {
        const char* code;
        const char* type;
        const char* findings;
    } const cases[] = {
        {"01", "И", ""},     {"02", "К", ""},      {"03", "Р", ""},         {"03", "И", "1105"},
        {"1", "И", "1105"},  {"01", "О", "1030"},  {"04", "О", "11051030"}, {"", "К", "1038"},
        {"", "И", "1038"},   {"", "Р", "1038"},    {"", "О", ""},           {"123", "И", "10271105"},
        {"0A", "И", "10371105"},
    };
    // The third argument is always empty here. 01 and 02 pass with "И" and "К", 03 passes with "Р"
    // but gives 1105 with "И". In "О" any code gives 1030, and an invalid one reports 1105 before
    // it. Empty is 1038 except in "О", and length and character findings come before 1105.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckD_06_KODP(w(c.code).c_str(), w(c.type).c_str(), ""), c.findings) << c.code << " " << c.type;
}

TEST(CheckD_08_KODU, NotFilledInTheLatestFormat) {
    // Any non-empty value, even "x", gives 1116 whatever the other arguments hold; only an empty
    // value passes.
    EXPECT_STREQ(CheckD_08_KODU("02", w("И").c_str(), "01", "01/01/2003"), "1116");
    EXPECT_STREQ(CheckD_08_KODU("x", w("И").c_str(), "", ""), "1116");
    EXPECT_STREQ(CheckD_08_KODU("", w("И").c_str(), "01", "01/01/2003"), "");
}

TEST(CheckD_09_PRU, DismissalReason) {
    struct Case {
        const char* reason;
        const char* type;
        const char* findings;
    } const cases[] = {
        {"", "И", ""},        {"1", "И", ""},         {"2", "К", ""},       {"3", "И", "1104"},
        {"12", "И", "10271104"}, {"1", "Р", "1116"},  {"2", "О", "1030"},   {"x", "И", "10371104"},
        {"", "Р", ""},
    };
    // Reasons 1 and 2 pass in "И" and "К" and 3 gives 1104. In "Р" a reason gives 1116 and in "О"
    // it gives 1030, while an empty reason passes in every type tried.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckD_09_PRU(w(c.reason).c_str(), w(c.type).c_str()), c.findings) << c.reason << " " << c.type;
}

// Outside the whole-file check the format is the latest one, in which the
// header carries no period dates.
TEST(CheckC_02_DNP, NoPeriodDatesInTheLatestFormat) {
    // Any non-empty period date, even the unreadable "x", is reported as 1116, and null pointers
    // are taken like empty texts.
    EXPECT_STREQ(CheckC_02_DNP("", "", "", ""), "");
    EXPECT_STREQ(CheckC_02_DNP("01/01/2003", "31/03/2003", "", ""), "1116");
    EXPECT_STREQ(CheckC_02_DNP("x", "", "", ""), "1116");
    EXPECT_STREQ(CheckC_03_DKP("", "", ""), "");
    EXPECT_STREQ(CheckC_03_DKP("31/03/2003", "", ""), "1116");
    EXPECT_STREQ(CheckC_02_DNP(nullptr, nullptr, nullptr, nullptr), "");
}

TEST(CheckD_05_DPR, HiringDateAgainstTypeDismissalAndPeriod) {
    struct Case {
        std::string hire;
        const char* type;
        std::string dismiss;
        const char* code;
        const char* quarters;
        std::string year;
        const char* findings;
    } const cases[] = {
        {"15/05/2003", "О", "", "", "", "", "1030"},
        {"", "И", "", "", "2", "2003", "1029"},
        {"", "Р", "", "01", "", "", "1038"},
        {"", "Р", "", "03", "", "", ""},
        {"15/05/2003", "И", "", "01", "1", "2003", "1102"},
        {"15/05/2003", "И", "", "01", "34", "2003", "1101"},
        {"15/05/2003", "И", "", "01", "2", "2003", ""},
        {"15/05/2003", "К", "14/05/2003", "01", "2", "2003", "1059"},
        {"15/05/2003", "Р", "", "03", "2", "2003", "1116"},
        {"31/04/2003", "И", "", "01", "2", "2003", "1057"},
        {kToday, "И", "", "01", "1234", kThisYear, ""},
        {kTomorrow, "И", "", "01", "1234", kThisYear, "1064"},
    };
    // The quarters text lists the quarters of the reporting year: with "2" a date of 15/05 passes,
    // with "1" it lies after the period (1102), and with "34" before it (1101); "1234" spans the
    // whole year, so only the future-date rule (1064) can fail today's or tomorrow's date. A
    // dismissal before the hiring gives 1059, an impossible day such as 31/04 gives 1057, and in
    // "Р" an empty date needs code 03 (code 01 gives 1038) while any date there gives 1116.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckD_05_DPR(c.hire.c_str(), w(c.type).c_str(), c.dismiss.c_str(), c.code, c.quarters,
                                   c.year.c_str()),
                     c.findings)
            << c.hire << " " << c.type << " " << c.quarters;
}

TEST(CheckD_07_DUV, DismissalDateAgainstTypeAndPeriod) {
    struct Case {
        std::string dismiss;
        const char* type;
        const char* quarters;
        std::string year;
        const char* findings;
    } const cases[] = {
        {"", "И", "2", "2003", ""},
        {"15/05/2003", "И", "2", "2003", ""},
        {"15/05/2003", "И", "1", "2003", "1102"},
        {"15/05/2003", "К", "34", "2003", "1101"},
        {"15/05/2003", "О", "2", "2003", "1030"},
        {"15/05/2003", "Р", "2", "2003", "1116"},
        {"1/5/2003", "И", "2", "2003", ""},
        {"15/5/03", "И", "2", "2003", "1057"},
        {kToday, "И", "1234", kThisYear, ""},
        {kTomorrow, "И", "1234", kThisYear, "1064"},
    };
    // An empty dismissal date passes in "И". Single-digit day and month are accepted, but a
    // two-digit year gives 1057. The period rules follow the hiring-date check: 1102 after the
    // quarters, 1101 before them, 1064 for tomorrow. In "О" a date gives 1030 and in "Р" it gives
    // 1116.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckD_07_DUV(c.dismiss.c_str(), w(c.type).c_str(), c.quarters, c.year.c_str()), c.findings)
            << c.dismiss << " " << c.type << " " << c.quarters;
}
