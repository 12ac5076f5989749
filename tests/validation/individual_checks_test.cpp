// Rules of the individual information that depend on what the whole-file
// check gathers: the document's service rows and the months of its rows.
#include "individual_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "accrual_checks.h"
#include "activity_kinds.h"
#include "char_classes.h"
#include "clock.h"
#include "codec/cp1251.h"
#include "rule_findings.h"

using namespace nortak;
using namespace codec::literals;

namespace {

// Short aliases for the presence values, so each case in the tables below fits on one line.
constexpr std::uint8_t No = presence::kNo;
constexpr std::uint8_t Yes = presence::kYes;
constexpr std::uint8_t Unknown = presence::kUnknown;

// The arguments fill the braces in the order given, so they must follow ActivityFlags' own member
// order: contract, unemployed, convict, then collective farm.
ActivityFlags rows(std::uint8_t contract, std::uint8_t unemployed, std::uint8_t convict, std::uint8_t farm) {
    return {contract, unemployed, convict, farm};
}

// A document known to have none of the four row kinds, whereas the default-constructed flags in
// the last cases stand for rows not yet looked at.
const ActivityFlags kNoRows = rows(No, No, No, No);

}  // namespace

// Each expected list is the codes raised, in order, four digits apiece. An empty category with a
// contract row gives 1038, then 1126, then 1097. Category 04 with only a convict row gives 1133
// for its missing row and 1136 for the convict row. The type matters too: 03 or 04 of type О needs
// no row.
TEST(Category, RowsTheCategoryNeedsAndRowsItMayNotHave) {
    struct Case {
        std::string_view category, type;
        ActivityFlags flags;
        const char* findings;
    } const cases[] = {
        {"03", "И"_w, kNoRows, "1112"},
        {"11", "К"_w, kNoRows, "1112"},
        {"03", "О"_w, kNoRows, ""},
        {"03", "И"_w, rows(Yes, No, No, No), ""},
        {"01", "И"_w, rows(Yes, No, No, No), "1126"},
        {"", "И"_w, rows(Yes, No, No, No), "103811261097"},
        {"04", "И"_w, kNoRows, "1133"},
        {"04", "О"_w, kNoRows, ""},
        {"04", "И"_w, rows(No, Yes, No, No), ""},
        {"01", "И"_w, rows(No, Yes, No, No), "1134"},
        {"05", "П"_w, kNoRows, "1135"},
        {"05", "И"_w, rows(No, No, Yes, No), ""},
        {"04", "И"_w, rows(No, No, Yes, No), "11331136"},
        {"02", "И"_w, rows(No, No, No, Yes), ""},
        {"01", "И"_w, rows(No, No, No, Yes), "1127"},
        {"01", "И"_w, kNoRows, ""},
        {"07", "И"_w, rows(Yes, Yes, Yes, Yes), "1126113411361127" "1097"},
        // Unknown flags satisfy every rule that needs them.
        {"03", "И"_w, {}, ""},
        {"04", "И"_w, {}, ""},
        {"05", "И"_w, {}, ""},
        {"01", "И"_w, rows(Unknown, Yes, Unknown, Unknown), "1134"},
    };
    // Only the category goes into the failure message, so cases that share it, such as the several
    // 01 cases, are told apart by their expected lists.
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] { checkCategory(c.category, c.type, c.flags); }), c.findings) << c.category;
}

// The flags are document-wide state: each assertion reads what the earlier noteActivity calls left
// behind, so the order of the calls is the test.
TEST(ActivityFlagsOfTheDocument, LookAheadNotesTheFourKindsExactly) {
    EXPECT_EQ(activityFlags().contract, Unknown);  // as loaded
    // Starting the look-ahead turns every flag from Unknown to No, so a kind not noted afterwards
    // reads as absent.
    startActivityLookAhead();
    EXPECT_EQ(activityFlags().contract, No);
    EXPECT_EQ(activityFlags().collectiveFarm, No);
    // A match needs the exact code: the lowercase spelling, a trailing blank and another table
    // code all leave the contract flag at No.
    noteActivity("договор"_w);
    noteActivity("ДОГОВОР "_w);
    noteActivity("СП1"_w);
    EXPECT_EQ(activityFlags().contract, No);
    noteActivity("ДОГОВОР"_w);
    // This code sets the collective-farm flag, and so does the shorter code near the end, so more
    // than one code maps to that kind.
    noteActivity("КОЛХОЗФАКТ"_w);
    EXPECT_EQ(activityFlags().contract, Yes);
    EXPECT_EQ(activityFlags().unemployed, No);
    EXPECT_EQ(activityFlags().convict, No);
    EXPECT_EQ(activityFlags().collectiveFarm, Yes);
    // With contract and farm rows present, category 01 draws the same 1126 and 1127 that the table
    // cases give for those rows.
    EXPECT_EQ(findingsOf([] { checkCategory("01", "И"_w, activityFlags()); }), "11261127");
    noteActivity("БЕЗРАБОТН"_w);
    noteActivity("УИК93"_w);
    EXPECT_EQ(activityFlags().unemployed, Yes);
    EXPECT_EQ(activityFlags().convict, Yes);
    // Forgetting returns all four flags to Unknown, and the next check shows that category 01 then
    // raises nothing.
    forgetActivities();
    EXPECT_EQ(activityFlags().contract, Unknown);
    EXPECT_EQ(activityFlags().unemployed, Unknown);
    EXPECT_EQ(activityFlags().convict, Unknown);
    EXPECT_EQ(activityFlags().collectiveFarm, Unknown);
    EXPECT_EQ(findingsOf([] { checkCategory("01", "И"_w, activityFlags()); }), "");
    // A fresh look-ahead after forgetting works as the first one did, and the closing forget
    // leaves the state as loaded for later tests.
    startActivityLookAhead();
    noteActivity("КОЛХОЗ"_w);
    EXPECT_EQ(activityFlags().collectiveFarm, Yes);
    forgetActivities();
}

// The month set is shared state, cleared before and after so that no other test's months count as
// duplicates here.
TEST(MonthSet, DuplicatesWithinOneDocumentOnly) {
    clearMonthSet();
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("5", "", "", true); }), "");
    // "5" and "05" are one month, so months are compared by value, not by text.
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("05", "", "", true); }), "1078");
    // Month 13 is refused with 1080 and, as the repeat shows, never enters the set.
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("13", "", "", true); }), "1080");
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("13", "", "", true); }), "1080");  // not recorded
    // The last argument only decides whether a duplicate is reported; the month is recorded either
    // way.
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("12", "", "", false); }), "");
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("12", "", "", true); }), "1078");  // recorded unasked
    clearMonthSet();
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("5", "", "", true); }), "");
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("12", "", "", true); }), "");
    // A duplicate is still reported against the contract's month.
    EXPECT_EQ(findingsOf([] { checkAccrualMonth("5", "15/06/2003", "2003", true); }), "10781130");
    clearMonthSet();
}

// Each entry is found again by findActivityKind at its own address. The four unit counts add up to
// 53, so every entry has one of these four units. The units array is indexed by the enum's value,
// which must therefore lie in 0..3.
TEST(ActivityKindTable, FiftyThreeDistinctCodesThatPassTheActivityRule) {
    const auto kinds = activityKinds();
    ASSERT_EQ(kinds.size(), 53u);
    std::set<std::string_view> codes;
    int units[4] = {};
    for (const auto& k : kinds) {
        codes.insert(k.code);
        ++units[static_cast<int>(k.unit)];
        EXPECT_LE(k.code.size(), 10u) << k.code;
        EXPECT_EQ(charFlags(kActivityChars, k.code), 0) << k.code;
        EXPECT_EQ(findActivityKind(k.code), &k);
    }
    EXPECT_EQ(codes.size(), 53u);
    EXPECT_EQ(units[static_cast<int>(ActivityUnit::None)], 23);
    EXPECT_EQ(units[static_cast<int>(ActivityUnit::Norm)], 19);
    EXPECT_EQ(units[static_cast<int>(ActivityUnit::Days)], 5);
    EXPECT_EQ(units[static_cast<int>(ActivityUnit::Hours)], 6);
    // The three kinds the look-ahead tracks sit at fixed places near the end of the table.
    EXPECT_EQ(kinds[0].code, "СП1"_w);
    EXPECT_EQ(kinds[48].code, activity::kContract);
    EXPECT_EQ(kinds[51].code, activity::kUnemployed);
    EXPECT_EQ(kinds[52].code, activity::kConvict);
    // Lookup matches whole codes only: the empty string, a shorter string and a longer string are
    // all not found.
    EXPECT_EQ(findActivityKind(""), nullptr);
    EXPECT_EQ(findActivityKind("ИТС5"_w), nullptr);
    EXPECT_EQ(findActivityKind("ИТС500"_w), nullptr);
}

// Only a single capital X counts, Latin or Cyrillic; lowercase, doubled and empty marks do not.
TEST(ActivityKindTable, CancellingMarkIsOneLetterXOfEitherAlphabet) {
    EXPECT_TRUE(isCancellingMark("X"));
    EXPECT_TRUE(isCancellingMark("Х"_w));
    EXPECT_FALSE(isCancellingMark("x"));
    EXPECT_FALSE(isCancellingMark("х"_w));
    EXPECT_FALSE(isCancellingMark("XX"));
    EXPECT_FALSE(isCancellingMark(""));
}

namespace {

using namespace std::chrono;

// kToday is the fixture's today, and kTomorrow is the next day in the dd/mm/yyyy text the checks
// read.
constexpr sys_days kToday = 2004y / June / 15;
constexpr std::string_view kTomorrow = "16/06/2004";

class IndividualDates : public ::testing::Test {
protected:
    // today_ lives as long as each test, so every check here sees kToday as today; kTomorrow
    // therefore raises 1064 and kToday does not.
    FixedToday today_{kToday};
};

}  // namespace

// keptContractDate is set to a marker before each case, so a case expecting nothing proves the
// check clears it. Categories 03 and 11 keep the date even when it is no real date or lies after
// today. Any other category, an empty one included, raises 1110 and keeps nothing. Only 03
// requires the date.
TEST_F(IndividualDates, ContractDateIsKeptForContractCategoriesOnly) {
    struct Case {
        std::string_view date, category;
        const char* findings;
        std::string_view kept;
    } const cases[] = {
        {"15/05/2003", "03", "", "15/05/2003"},
        {"15/05/2003", "11", "", "15/05/2003"},
        {"15/05/2003", "02", "1110", ""},
        {"15/05/2003", "", "1110", ""},
        {"", "03", "1038", ""},
        {"", "11", "", ""},
        {"", "01", "", ""},
        {"31/02/2003", "03", "1057", "31/02/2003"},
        {"31/02/2003", "01", "11101057", ""},
        {kTomorrow, "03", "1064", kTomorrow},
        {"15/06/2004", "03", "", "15/06/2004"},
    };
    for (const auto& c : cases) {
        state().keptContractDate = "left over";
        EXPECT_EQ(findingsOf([&] { checkContractDate(c.date, c.category); }), c.findings) << c.date << " " << c.category;
        EXPECT_EQ(keptContractDate(), c.kept) << c.date << " " << c.category;
    }
}

// From version 1.3 the start must be absent (1116); before 1.3 it is required (1038). A start that
// is no date raises 1057 alone. A start after today raises only 1064, even though it differs from
// the pack's start. A start before 2000 adds 1066 after the comparison's 1101.
TEST_F(IndividualDates, PeriodStartOfTheHeader) {
    struct Case {
        std::string_view start, pack, version;
        const char* findings;
    } const cases[] = {
        {"", "", "1.3", ""},
        {"01/01/2003", "", "1.3", "1116"},
        {"", "", "1.2", "1038"},
        {"x", "01/01/2003", "1.2", "1057"},
        {"01/01/2003", "01/01/2003", "1.2", ""},
        {"01/01/2003", "01/02/2003", "1.0", "1101"},
        {"01/01/1999", "", "1.1", "1066"},
        {"01/01/1999", "01/02/1999", "1.2", "11011066"},
        {kTomorrow, "01/01/2005", "1.2", "1064"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] { checkIndividualPeriodStart(c.start, c.pack, c.version); }), c.findings)
            << c.start << " " << c.version;
}

// The end follows the start's rules for version, emptiness and bad dates, with 1102 raised against
// the pack's end and 1066 for a year before 2000.
TEST_F(IndividualDates, PeriodEndOfTheHeader) {
    struct Case {
        std::string_view end, pack, version;
        const char* findings;
    } const cases[] = {
        {"", "", "1.3", ""},
        {"31/12/2003", "", "1.3", "1116"},
        {"", "", "1.2", "1038"},
        {"31/13/2003", "", "1.2", "1057"},
        {"31/12/2003", "31/12/2003", "1.2", ""},
        {"31/12/2003", "30/06/2003", "1.2", "1102"},
        {"31/12/1999", "30/06/1999", "1.2", "11021066"},
        {kTomorrow, "01/01/2004", "1.2", ""},  // a period may end after today
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] { checkIndividualPeriodEnd(c.end, c.pack, c.version); }), c.findings)
            << c.end << " " << c.version;
}
