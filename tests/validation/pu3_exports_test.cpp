// The field checks of the individual information, its accrual rows and its
// periods of service, as the programs call them.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "date_text.h"
#include "export_cases.h"

using export_cases::messageOf;
using export_cases::w;

namespace {

// Built once from the system clock at start-up, so the cases for today and tomorrow hold on
// whatever day the suite runs.
const std::string kToday = testdates::dateText(testdates::systemToday());
const std::string kTomorrow = testdates::dateText(testdates::systemToday() + testdates::days{1});
const std::string kThisYear = std::to_string(testdates::yearOf(testdates::systemToday()));

// Findings are the reported four-digit codes joined in report order, empty when the inputs pass.
struct TwoTexts {
    const char* first;
    const char* second;
    const char* findings;
};

// Same layout as TwoTexts with one more input, used where a check takes three texts.
struct ThreeTexts {
    const char* first;
    const char* second;
    const char* third;
    const char* findings;
};

struct TextAndNumber {
    const char* text;
    int number;
    const char* findings;
};

}  // namespace

TEST(CheckI_01_TYP, FourTypesOfIndividualInformation) {
    const char* const accepted[] = {"И", "К", "О", "П"};
    // Only these four types pass; "Р", which the hiring document's type check accepts, is rejected
    // here with 1037.
    for (const char* type : accepted) EXPECT_STREQ(CheckI_01_TYP(w(type).c_str()), "") << type;
    EXPECT_STREQ(CheckI_01_TYP(w("Р").c_str()), "1037");
    EXPECT_STREQ(CheckI_01_TYP(""), "1038");
    EXPECT_STREQ(CheckI_01_TYP(w("ИП").c_str()), "1027");
}

// Outside the whole-file check the library knows nothing of the document's
// service rows, so only the text and the list of categories count.
TEST(CheckI_07_KZL, CategoryOutsideTheWholeFileCheck) {
    // Only the nine listed two-digit categories pass; 07 and a single digit give 1097. Empty
    // reports 1038 and then 1097, length and character findings likewise come before 1097, and
    // type "О" changes nothing.
    const TwoTexts cases[] = {
        {"01", "И", ""}, {"02", "И", ""}, {"03", "И", ""}, {"04", "И", ""},           {"05", "И", ""},
        {"06", "И", ""}, {"10", "И", ""}, {"11", "И", ""}, {"12", "И", ""},           {"07", "И", "1097"},
        {"1", "И", "1097"}, {"", "И", "10381097"},          {"003", "И", "10271097"}, {"0A", "О", "10371097"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckI_07_KZL(w(c.first).c_str(), w(c.second).c_str()), c.findings) << c.first;
}

TEST(CheckI_08_NoD, ContractNumberOnlyForContractCategories) {
    const TwoTexts cases[] = {
        {"123", "03", ""},        {"123", "11", ""},     {"123", "01", "1109"},       {"123", "", ""},
        {"", "01", ""},           {"12345678", "03", ""}, {"123456789", "03", "1027"}, {"123456789", "01", "10271109"},
    };
    // A contract number passes with categories 03 and 11 and with an empty category, but gives
    // 1109 with 01. Eight characters pass and nine give 1027, reported before 1109.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckI_08_NoD(w(c.first).c_str(), w(c.second).c_str()), c.findings) << c.first << " " << c.second;
}

TEST(CheckI_09_DD, ContractDate) {
    const TwoTexts cases[] = {
        {"15/05/2003", "03", ""}, {"15/05/2003", "02", "1110"}, {"", "03", "1038"}, {"", "11", ""},
        {"", "01", ""},           {"31/02/2003", "11", "1057"},
    };
    // Category 03 needs a date (1038 when empty), while 11 and 01 may leave it out. A date with 02
    // gives 1110, and an impossible day such as 31/02 gives 1057. The first argument goes in as
    // plain text, with no w call.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckI_09_DD(c.first, c.second), c.findings) << c.first << " " << c.second;
    EXPECT_STREQ(CheckI_09_DD(kToday.c_str(), "03"), "");
    EXPECT_STREQ(CheckI_09_DD(kTomorrow.c_str(), "03"), "1064");
    // Both rules fire for tomorrow's date with 01: the category finding 1110 is reported before
    // the future-date finding 1064.
    EXPECT_STREQ(CheckI_09_DD(kTomorrow.c_str(), "01"), "11101064");
}

// Outside the whole-file check the format is the latest one, in which the
// header carries no period dates.
TEST(CheckI_10_DNP, NoPeriodDatesInTheLatestFormat) {
    // Any non-empty period date gives 1116, and only empty texts pass.
    EXPECT_STREQ(CheckI_10_DNP("", ""), "");
    EXPECT_STREQ(CheckI_10_DNP("01/01/2003", ""), "1116");
    EXPECT_STREQ(CheckI_11_DKP("", ""), "");
    EXPECT_STREQ(CheckI_11_DKP("31/12/2003", "31/12/2003"), "1116");
}

// All three total checks share one signature and the same rules and differ only in the code they
// report for a mismatch, so one table of function pointers runs the same cases through each.
TEST(CheckI_12_VYP, TotalsAgainstTheComputedSums) {
    using Check = const char* (*)(const char*, int);
    const struct {
        Check check;
        const char* code;
    } totals[] = {{CheckI_12_VYP, "1081"}, {CheckI_13_POS, "1082"}, {CheckI_14_SVZ, "1083"}};
    // A computed sum of -1 turns the comparison off, and so does an empty declared total, so
    // neither reports a mismatch. An overlong total that is read as INT_MAX is still reported as a
    // mismatch, with its code before 1027.
    for (const auto& t : totals) {
        EXPECT_STREQ(t.check("1500", 1500), "");
        EXPECT_STREQ(t.check("1500", 1499), t.code);
        EXPECT_STREQ(t.check("1500", -1), "");
        EXPECT_STREQ(t.check("", 7), "");
        EXPECT_STREQ(t.check("0", 0), "");
        EXPECT_STREQ(t.check("12345678901", -1), "1027");
        EXPECT_STREQ(t.check("15x", 15), "1037");  // the leading digits are the value
        EXPECT_STREQ(t.check("99999999999999999999", INT_MAX), (std::string(t.code) + "1027").c_str());
    }
}

// The message ends with the computed sum, 1499, not the declared 1500. An empty declared total
// with 5 raises nothing, so no message is read after it, and INT_MAX as the computed sum is
// printed in full.
TEST(CheckI_12_VYP, DifferenceNamesTheComputedSum) {
    ASSERT_STREQ(CheckI_12_VYP("1500", 1499), "1081");
    EXPECT_EQ(messageOf(1081), "Ошибка:Не совпадает сумма выплат, на которые начисляются страховые взносы 1499");
    ASSERT_STREQ(CheckI_13_POS("10", 0), "1082");
    EXPECT_EQ(messageOf(1082), "Ошибка:Не совпадает сумма пособий 0");
    ASSERT_STREQ(CheckI_14_SVZ("", 5), "");
    ASSERT_STREQ(CheckI_14_SVZ("7", 2147483647), "1083");
    EXPECT_EQ(messageOf(1083), "Ошибка:Не совпадает сумма страховых взносов 2147483647");
}

// Both row-count checks report their own code on a mismatch. Leading zeros are read away, so "012"
// equals 12. No length rule applies, so twelve digits give only the mismatch code, and "3x" gives
// 1037 with no mismatch, as its leading digit equals the count.
TEST(CheckI_15_KN, RowCountsAgainstTheRowsCounted) {
    using Check = const char* (*)(const char*, int);
    const struct {
        Check check;
        const char* code;
    } counts[] = {{CheckI_15_KN, "1084"}, {CheckI_16_KS, "1085"}};
    for (const auto& c : counts) {
        EXPECT_STREQ(c.check("12", 12), "");
        EXPECT_STREQ(c.check("012", 12), "");
        EXPECT_STREQ(c.check("268", 12), c.code);
        EXPECT_STREQ(c.check("", 3), "");
        EXPECT_STREQ(c.check("3x", 3), "1037");
        EXPECT_STREQ(c.check("123456789012", 255), c.code);  // no length rule
    }
}

TEST(CheckN_01_M, MonthNumber) {
    const char* const cases[][2] = {
        {"1", ""}, {"12", ""}, {"07", ""}, {"13", "1080"}, {"0", "1080"}, {"", "1038"},
        {"123", "10271080"}, {"1x", "1037"}, {"x", "10371080"}, {"99999999999999999999", "10271080"},
    };
    // Months 1 to 12 pass. "1x" gives only 1037, because its leading digit is a month in range,
    // while "x" also gives 1080. An overflowing text gives 1027 and then 1080. The last argument 0
    // keeps the duplicate rule off.
    for (const auto& c : cases) EXPECT_STREQ(CheckN_01_M(c[0], "", "", "", "", 0), c[1]) << c[0];
}

TEST(CheckN_01_M, SecondCallForAMonthIsADuplicateWhenAsked) {
    // A last argument of 1 records the month, so this first call is not checked; the second call
    // with 1 for month 5 reports 1078, and with 0 the same month passes.
    CheckN_01_M("5", "", "", "", "", 1);
    EXPECT_STREQ(CheckN_01_M("5", "", "", "", "", 1), "1078");
    EXPECT_STREQ(CheckN_01_M("5", "", "", "", "", 0), "");  // the data-entry program never asks
}

TEST(CheckN_01_M, NoPaymentBeforeTheMonthOfTheContract) {
    // The fourth text is a contract date and the fifth a year. A payment month earlier than the
    // contract month in the contract's year gives 1130, while the same or a later month, or
    // another year, passes. 2100 is no leap year, so 29/02/2100 is no date; 2096 is a leap year,
    // so its 29/02 is a date, and month 1 lies before it.
    const ThreeTexts cases[] = {
        {"3", "15/05/2003", "2003", "1130"},
        {"3", "15/05/2003", "2004", ""},
        {"5", "15/05/2003", "2003", ""},
        {"6", "15/05/2003", "2003", ""},
        {"3", "31/02/2003", "2003", ""},   // no date: nothing to compare
        {"3", "15/05/2003", "", ""},       // no year
        {"3", "15/05/2003", "x", ""},
        {"1", "29/02/2100", "2100", ""},  // no calendar day: nothing to compare
        {"1", "29/02/2096", "2096", "1130"},
        {"3", "15/05/2003", "31/12/2003", ""},  // a period end date before the latest format
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckN_01_M(c.first, "", "", c.second, c.third, 0), c.findings) << c.first << " " << c.third;
}

TEST(CheckN_02_VP, RowMustCarryPaymentsAndContributionsStayBelow) {
    struct Case {
        const char* pay;
        const char* benefit;
        const char* contrib;
        const char* type;
        const char* findings;
    } const cases[] = {
        {"1000", "", "1000", "И", "1088"},
        {"1000", "", "2000", "К", "1088"},
        {"1000", "", "999", "И", ""},
        {"1000", "", "", "И", ""},
        {"", "", "", "И", "1089"},
        {"", "", "", "К", "1089"},
        {"0", "0", "0", "И", "1089"},
        {"0", "0", "0", "П", "1089"},
        {"0", "0", "0", "К", ""},
        {"0", "0", "0", "О", ""},
        {"", "00", "", "И", "1089"},
        {"0", "5", "", "И", ""},
        {"abc", "", "", "И", "1037"},
        {"12345678901", "", "", "И", "1027"},
        {"0", "", "0", "И", "1089"},
        {"", "", "x", "И", ""},
    };
    // Contributions not below payments give 1088 in "И" and in "К". A row with neither payments
    // nor benefits gives 1089 in "И", "К" and "П" when empty, but all zeros pass in "К" and "О".
    // "00" counts as zero. With zero payments and zero contributions only 1089 is reported, not
    // 1088, and unreadable contributions raise nothing.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckN_02_VP(c.pay, c.benefit, c.contrib, w(c.type).c_str()), c.findings)
            << c.pay << "|" << c.benefit << "|" << c.contrib << "|" << c.type;
}

TEST(CheckN_03_BL, BenefitsAreDigits) {
    // Up to ten digits pass, eleven give 1027 and a letter gives 1037; an empty text passes.
    EXPECT_STREQ(CheckN_03_BL(""), "");
    EXPECT_STREQ(CheckN_03_BL("1234567890"), "");
    EXPECT_STREQ(CheckN_03_BL("12345678901"), "1027");
    EXPECT_STREQ(CheckN_03_BL("1a"), "1037");
}

TEST(CheckN_04_VZ, ContributionsGoWithPayments) {
    const TwoTexts cases[] = {
        {"10", "", "1086"}, {"10", "0", "1086"}, {"", "10", "1087"}, {"0", "10", "1087"}, {"5", "10", ""},
        {"", "", ""},       {"0", "0", ""},      {"x", "10", "1037"}, {"10", "x", ""},     {"12345678901", "", "10271086"},
    };
    // A first value with no second one (empty or zero) gives 1086, and the reverse gives 1087.
    // Only the first text is checked for characters: "x" first gives 1037 alone, "x" second gives
    // nothing. An overlong first text gives 1027 and then 1086.
    for (const auto& c : cases) EXPECT_STREQ(CheckN_04_VZ(c.first, c.second), c.findings) << c.first << "|" << c.second;
}

TEST(CheckS_01_DNP, StartOfServiceInTheReportingPeriod) {
    struct Case {
        std::string start;
        const char* activity;
        std::string end;
        const char* quarters;
        std::string year;
        const char* findings;
    } const cases[] = {
        {"", "Х", "", "2", "2003", ""},
        {"01/04/2003", "Х", "", "2", "2003", "1041"},
        {"", "СП1", "", "2", "2003", "1038"},
        {"01/04/2003", "СП1", "30/06/2003", "2", "2003", ""},
        {"15/03/2003", "ДОГОВОР", "30/06/2003", "2", "2003", ""},
        {"15/03/2003", "СП1", "30/06/2003", "2", "2003", "1101"},
        {"01/05/2003", "СП1", "30/04/2003", "2", "2003", "1125"},
        {"01/07/2003", "СП1", "", "2", "2003", "1102"},
        {"01/01/1999", "ДОГОВОР", "", "2", "2003", "1066"},
        {kToday, "СП1", "", "1234", kThisYear, ""},
        {kTomorrow, "СП1", "", "1234", kThisYear, "1064"},
    };
    // With activity "Х" a start date gives 1041 and an empty one passes, while "СП1" needs one
    // (1038). A start before the quarters gives 1101 for "СП1" but passes for "ДОГОВОР", and a
    // start after them gives 1102. A start after the end gives 1125, and a start years earlier
    // gives 1066 even for "ДОГОВОР".
    for (const auto& c : cases)
        EXPECT_STREQ(CheckS_01_DNP(c.start.c_str(), w(c.activity).c_str(), c.end.c_str(), c.quarters, c.year.c_str()),
                     c.findings)
            << c.start << " " << c.activity << " " << c.end;
}

TEST(CheckS_02_DKP, EndOfServiceInTheReportingPeriod) {
    struct Case {
        std::string end;
        const char* activity;
        const char* quarters;
        std::string year;
        const char* findings;
    } const cases[] = {
        {"", "X", "2", "2003", ""},
        {"30/06/2003", "X", "2", "2003", "1041"},
        {"", "СП1", "2", "2003", "1038"},
        {"31/06/2003", "СП1", "2", "2003", "1057"},
        {"30/06/2003", "СП1", "2", "2003", ""},
        {"15/03/2003", "СП1", "2", "2003", "1101"},
        {"15/03/2003", "ДОГОВОР", "2", "2003", ""},
        {"15/07/2003", "ДОГОВОР", "2", "2003", "1102"},
        {kToday, "СП1", "1234", kThisYear, ""},
        {kTomorrow, "СП1", "1234", kThisYear, "1064"},
    };
    // The end-date rules mirror the start check. An impossible day gives 1057, an end before the
    // quarters gives 1101 for "СП1" but passes for "ДОГОВОР", and an end after them gives 1102
    // even for "ДОГОВОР".
    for (const auto& c : cases)
        EXPECT_STREQ(CheckS_02_DKP(c.end.c_str(), w(c.activity).c_str(), c.quarters, c.year.c_str()), c.findings)
            << c.end << " " << c.activity;
}

TEST(CheckS_03_OKPD, ProfessionCodeOnlyForTheKindsThatTakeIt) {
    const TwoTexts cases[] = {
        {"", "ТЕКСТИЛЬ", "1038"}, {"12345", "ТЕКСТИЛЬ", ""}, {"12345", "СП1", ""},     {"12345", "СП2", ""},
        {"", "СП1", ""},          {"123456", "СП1", "1027"}, {"12a", "СП2", "1037"},   {"123", "ПОЛЕ", "1100"},
        {"", "ПОЛЕ", ""},         {"123", "", ""},           {"123", "НЕТТАКОГО", "1100"},
    };
    // "ТЕКСТИЛЬ" needs a code, while "СП1" and "СП2" take one or none. Five digits pass and six
    // give 1027. "ПОЛЕ" and an unknown kind reject any code with 1100, and an empty kind accepts
    // one.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckS_03_OKPD(w(c.first).c_str(), w(c.second).c_str()), c.findings) << c.first << " " << c.second;
}

TEST(CheckS_04_VD, ActivityKindAgainstTypeAndCategory) {
    const ThreeTexts cases[] = {
        {"ДОГОВОР", "И", "03", ""},
        {"ДОГОВОР", "И", "11", ""},
        {"СП1", "И", "03", "1131"},
        {"СП1", "И", "01", ""},
        {"БЕЗРАБОТН", "И", "04", ""},
        {"ПОЛЕ", "И", "04", "1131"},
        {"УИК93", "И", "05", ""},
        {"ПОЛЕ", "И", "06", "1132"},
        {"X", "К", "01", ""},
        {"Х", "К", "01", ""},
        {"X", "И", "01", "1098"},
        {"Х", "О", "01", "1098"},
        {"договор", "И", "01", "1098"},
        {"SP1", "И", "01", "10371098"},
        {"", "И", "01", "10381098"},
        {"", "И", "03", "103810981131"},
        {"СП1СП1СП1СП1", "И", "06", "1027"},  // too long: nothing more is said
        {"X", "К", "03", "1131"},
    };
    // Categories 03, 04 and 05 each allow one kind and report 1131 for any other, and 06 with
    // "ПОЛЕ" gives 1132. Both "X" and "Х" pass in "К" but give 1098 in "И" and "О", while "X" with
    // 03 in "К" still gives 1131. Small letters give 1098, Latin letters give 1037 and 1098, and
    // an empty kind gives 1038 and 1098, adding 1131 for 03.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckS_04_VD(w(c.first).c_str(), w(c.second).c_str(), w(c.third).c_str()), c.findings)
            << c.first << " " << c.second << " " << c.third;
}

TEST(CheckS_04_VD, WrongKindNamesTheCategoryAndItsKind) {
    // The message names the category passed in and the single kind that category allows, so each
    // of the three cases reads a different text.
    ASSERT_STREQ(CheckS_04_VD(w("СП1").c_str(), w("И").c_str(), "03"), "1131");
    EXPECT_EQ(messageOf(1131), "Ошибка:Для кода категории ЗЛ 03 \"Вид деятельности\" может быть только ДОГОВОР.");
    ASSERT_STREQ(CheckS_04_VD(w("ПОЛЕ").c_str(), w("И").c_str(), "04"), "1131");
    EXPECT_EQ(messageOf(1131), "Ошибка:Для кода категории ЗЛ 04 \"Вид деятельности\" может быть только БЕЗРАБОТН.");
    ASSERT_STREQ(CheckS_04_VD(w("ДОГОВОР").c_str(), w("И").c_str(), "05"), "1131");
    EXPECT_EQ(messageOf(1131), "Ошибка:Для кода категории ЗЛ 05 \"Вид деятельности\" может быть только УИК93.");
}

TEST(CheckS_05_PKZ, FigureFollowsTheUnitOfTheKind) {
    const TwoTexts cases[] = {
        {"", "ТЕКСТИЛЬ", "1038"}, {"5", "ТЕКСТИЛЬ", ""}, {"5", "ПОЛЕ", "1110"}, {"", "ПОЛЕ", ""},
        {"12345", "СП1", "1027"}, {"1a", "СП1", "1037"}, {"", "НЕТТАКОГО", ""},  {"1a", "НЕТТАКОГО", "1037"},
        {"", "", ""},
    };
    // A kind with a unit needs a figure (1038 when empty), while "ПОЛЕ" refuses one with 1110.
    // Five characters give 1027. An unknown or empty kind makes no demand either way, and only the
    // character rule applies to it.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckS_05_PKZ(w(c.first).c_str(), w(c.second).c_str()), c.findings) << c.first << " " << c.second;
}

TEST(CheckS_06_RN, WorkingWeekInDaysOrMinutes) {
    const ThreeTexts cases[] = {
        {"45", "ИТС", "", ""},          {"59", "ИТС", "", ""},         {"60", "ИТС", "", "1129"},
        {"123", "ИТС", "", "1027"},     {"", "ИТС", "", "1038"},       {"7", "СП1", "", ""},
        {"8", "СП1", "", "1108"},       {"45", "СП1", "11465", ""},    {"60", "СП1", "11465", "1129"},
        {"45", "СП1", "", "1027"},      {"45", "СП2", "11465", "1027"}, {"5", "ПОЛЕ", "", "1110"},
        {"", "ПОЛЕ", "", ""},           {"9", "НЕТТАКОГО", "", "1108"}, {"x", "ИТС", "", "1037"},
    };
    // The "ИТС" kind takes a figure below 60, so 60 gives 1129 and three digits give 1027. "СП1"
    // takes at most 7 (8 gives 1108) and two digits only when the third argument is "11465", which
    // lifts it to the same below-60 limit; "СП2" with that argument still gives 1027. "ПОЛЕ"
    // refuses any figure (1110), and an unknown kind is held to the day limit.
    for (const auto& c : cases)
        EXPECT_STREQ(CheckS_06_RN(w(c.first).c_str(), w(c.second).c_str(), c.third), c.findings)
            << c.first << " " << c.second << " " << c.third;
}

// Every kind of the official list, with its unit: a kind with a unit needs
// both additional figures, a kind without one takes neither.
TEST(ActivityKinds, EveryKindWithItsUnit) {
    const struct {
        const char* code;
        const char* unit;
    } kinds[] = {
        {"СП1", "НЗ"},        {"СП2", "НЗ"},       {"ТЕКСТИЛЬ", "НЗ"},   {"ТРАКТОРЖЕН", "НЗ"}, {"ТРАКТОРМУЖ", "НЗ"},
        {"ОПЕРАТОР", "НЗ"},   {"ВОДИТЕЛЬ", "НЗ"},  {"ПОЛЕФАКТ", "ДН"},   {"ПОЛЕ", ""},         {"СЕЛЬХОЗ", "НЗ"},
        {"ПОДЗЕМРАБ", "НЗ"},  {"ВЕДПРОФ", "НЗ"},   {"ЛЕТИСПЫТ", ""},     {"ЛЕТСОСТАВ", ""},    {"ИСПЫТОПЫТ", ""},
        {"ИТС", "НЧ"},        {"ИТС50", "НЧ"},     {"ИТС120", "НЧ"},     {"ИЛСНОРМА", ""},     {"ИЛСБЕЗОСОБ", "НЧ"},
        {"ТРУДУВ", ""},       {"САМОЛЕТ", "НЧ"},   {"СПЕЦАВИАЦ", "НЧ"},  {"АВСПАСАТ", ""},     {"СПОРТ", ""},
        {"СПОРТПЛАН", ""},    {"ВЫСШПИЛОТ", ""},   {"НОРМАПР", ""},      {"ПАРАШЮТ", ""},      {"РЕАКТИВН", ""},
        {"УВД", "НЗ"},        {"ТЕХСОСТАВ", "НЗ"}, {"БОРТПРОВ", "НЗ"},   {"МЕДРАБ", "НЗ"},     {"ПЕДРАБ", "НЗ"},
        {"АРТИСТ20", "НЗ"},   {"АРТИСТ25", "НЗ"},  {"АРТИСТ30", "НЗ"},   {"ПРОФСПОРТ", "НЗ"},  {"НАЦСБОРН", ""},
        {"АППАРАТ", ""},      {"ЧАЭС", ""},        {"КОЛХОЗФАКТ", "ДН"}, {"КОЛХОЗ", ""},       {"СЕЗОНФАКТ", "ДН"},
        {"СЕЗОН", ""},        {"ВОЛЬНОНАЕМ", ""},  {"ЛЕПРО", ""},        {"ДОГОВОР", ""},      {"ДЕТИ", ""},
        {"ВРЕМНЕТРУД", ""},   {"БЕЗРАБОТН", "ДН"}, {"УИК93", "ДН"},
    };
    // The size check makes a dropped or added row fail at once instead of shrinking the coverage
    // without notice.
    ASSERT_EQ(std::size(kinds), 53u);
    for (const auto& k : kinds) {
        const std::string code = w(k.code);
        // A kind has a unit when its unit text is non-empty; the three checks below must agree on
        // it.
        const bool hasUnit = *k.unit != '\0';
        // Each kind on the list must pass as a kind for type "И" with category 01, which itself
        // puts no limit on the kind.
        EXPECT_STREQ(CheckS_04_VD(code.c_str(), w("И").c_str(), "01"), "") << k.code;
        EXPECT_STREQ(CheckS_05_PKZ("", code.c_str()), hasUnit ? "1038" : "") << k.code;
        EXPECT_STREQ(CheckS_05_PKZ("1", code.c_str()), hasUnit ? "" : "1110") << k.code;
        EXPECT_STREQ(CheckS_06_RN("", code.c_str(), ""), hasUnit ? "1038" : "") << k.code;
        // Minutes for a kind counted in hours, days for every other.
        const bool minutes = std::string(k.unit) == "НЧ";
        // For a kind with no unit, "45" reports 1110 for the figure it must not have and then 1027
        // for its length.
        EXPECT_STREQ(CheckS_06_RN("45", code.c_str(), ""), hasUnit ? (minutes ? "" : "1027") : "11101027") << k.code;
        // Case counts: the same code in small letters is no kind.
        EXPECT_STREQ(CheckS_05_PKZ("", codec::toLower(code).c_str()), "") << k.code;
    }
}
