/*
 * Exercises the pack header verifiers. Each takes a field's text and, where its rule needs them,
 * the version, the form code, or a count or total found in the file, and returns the codes it
 * raises as a string of four-digit groups. Date rules run under a FixedToday that pins the current
 * date. A code's text can carry a value, and the shared text keeps only the last value written.
 * Tests therefore read errorText right after a call, and TextAtFinding registers as the state's
 * observer to capture each text at the moment it is raised.
 */
#include "pack_checks.h"

#include <gtest/gtest.h>

#include <vector>

#include "clock.h"
#include "codec/cp1251.h"
#include "error_list.h"
#include "library_state.h"

using namespace nortak;
using namespace codec::literals;
using namespace std::chrono;

namespace {

// The three form codes as CP1251 text held in std::string, so the case tables can store them by
// value.
const std::string kPu1(std::string("ПУ-1"_w)), kPu2(std::string("ПУ-2"_w)), kPu3(std::string("ПУ-3"_w));

// Collects each finding's text at the moment it is raised.
class TextAtFinding : public FindingObserver {
public:
    // The state holds a single observer, so two reports must not overlap: each destructor clears
    // the slot whatever it then holds.
    TextAtFinding() { state().observer = this; }
    ~TextAtFinding() override { state().observer = nullptr; }
    // Kind 'E' maps to 1000 plus the number and any other kind to the number itself, the same
    // numbering errorText and GetErrorStr use; "?" marks a code with no text.
    void onFinding(char kind, int number) override {
        texts.push_back(errorText((kind == 'E' ? 1000 : 0) + number).value_or("?"));
    }
    std::vector<std::string> texts;
};

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The number and the stem compare as values, so "12" matches "00012". Zero raises 1036, more than
// five digits 1027 and a letter 1037. "000000" against "0" raises 1036 and 1027 but not 1022,
// since both are zero. 65536 passes, so no 16-bit limit applies.
TEST(VerifyPackNo, AgainstTheFileName) {
    struct Case {
        const char* packNo;
        const char* stem;
        const char* list;
    };
    const Case cases[] = {
        {"00012", "00012", ""},
        {"12", "00012", ""},
        {"00000", "00000", "1036"},
        {"0", "00000", "1036"},
        {"123456", "123456", "1027"},
        {"00012", "00013", "1022"},
        {"65536", "65536", ""},
        {"1A", "1A", "1037"},
        {"", "00012", "1038"},
        {"12", "abc", "1022"},  // a stem without digits has the value 0
        {"99999999999999999999999", "99999999999999999999999", "1027"},  // saturated alike, no overflow
        {"000000", "0", "10361027"},
    };
    for (const auto& c : cases) EXPECT_EQ(verifyPackNo(c.packNo, c.stem), c.list) << c.packNo << " " << c.stem;
}

// Before 1.3 both ends are required; from 1.3 an empty end passes even when a start is given.
TEST(VerifyPackPeriod, RequiredOnlyBeforeVersion13) {
    EXPECT_EQ(verifyPackPeriodStart("", "1.3"), "");
    for (const char* version : {"1.0", "1.1", "1.2"}) {
        EXPECT_EQ(verifyPackPeriodStart("", version), "1038") << version;
        EXPECT_EQ(verifyPackPeriodEnd("", "01/01/2003", version), "1038") << version;
    }
    EXPECT_EQ(verifyPackPeriodEnd("", "01/01/2003", "1.3"), "");
}

// With today fixed at 15 May 2003, today itself passes and the next day raises 1064. Any date in
// 1999 raises 1066, and an impossible day or a bare year raises 1057.
TEST(VerifyPackPeriod, StartAgainstTodayAndYear2000) {
    FixedToday fixed(2003y / May / 15);
    struct Case {
        const char* start;
        const char* list;
    };
    const Case cases[] = {
        {"01/01/2003", ""},  {"15/05/2003", ""},  {"16/05/2003", "1064"}, {"01/01/1999", "1066"},
        {"31/12/1999", "1066"}, {"01/01/2000", ""}, {"31/02/2003", "1057"}, {"2003", "1057"},
    };
    for (const auto& c : cases) EXPECT_EQ(verifyPackPeriodStart(c.start, "1.2"), c.list) << c.start;
}

// An end before the start raises 1058, which is listed before the year rule's 1066; an empty or
// unreadable start skips the comparison.
TEST(VerifyPackPeriod, EndAgainstStartAndYear2000) {
    FixedToday fixed(2003y / May / 15);
    struct Case {
        const char* end;
        const char* start;
        const char* list;
    };
    const Case cases[] = {
        {"31/03/2003", "01/04/2003", "1058"},
        {"31/03/2003", "31/03/2003", ""},
        {"31/12/2003", "01/01/2003", ""},  // an end after today is accepted
        {"31/12/1999", "01/01/2003", "10581066"},
        {"31/12/1999", "", "1066"},
        {"31/12/1999", "junk", "1066"},  // a start that is no date is not compared
        {"31/04/2003", "01/01/2003", "1057"},
    };
    for (const auto& c : cases) EXPECT_EQ(verifyPackPeriodEnd(c.end, c.start, "1.2"), c.list) << c.end;
}

// The declared count must lie in a range that excludes 0 and 4. It must also equal the file's
// count unless that count is given as -1. A count too large for an int is reported as out of
// range, not as an overflow.
TEST(VerifyDocTypeCount, RangeAndActualCount) {
    struct Case {
        const char* count;
        int actual;
        const char* list;
    };
    const Case cases[] = {
        {"1", 1, ""},     {"2", 1, "1020"}, {"4", 1, "1023"}, {"0", 0, "1023"},  {"2", -1, ""},
        {"", 1, "1038"},  {"1A", 1, "1037"}, {"99999999999999999999", 1, "1023"},
    };
    for (const auto& c : cases) EXPECT_EQ(verifyDocTypeCount(c.count, c.actual), c.list) << c.count;
    // After a mismatch, the text of 1020 ends with the file's count, 1.
    verifyDocTypeCount("2", 1);
    EXPECT_TRUE(endsWith(*errorText(1020), " 1"));
}

// The code must match one of the three exactly, capitals included.
TEST(VerifyTypeFormCode, ThreeFormsOnly) {
    EXPECT_EQ(verifyTypeFormCode(kPu1), "");
    EXPECT_EQ(verifyTypeFormCode(kPu2), "");
    EXPECT_EQ(verifyTypeFormCode(kPu3), "");
    EXPECT_EQ(verifyTypeFormCode("ПУ-4"_w), "1006");
    EXPECT_EQ(verifyTypeFormCode("пу-1"_w), "1006");
    EXPECT_EQ(verifyTypeFormCode(""), "1038");
}

// Only ПУ-1 has the upper bound 200; ПУ-3 accepts 201. A count of 0 raises both 1024 and 1019. A
// count that differs from the file's raises 1019 for ПУ-1 and ПУ-3 but not for ПУ-2, and -1 as the
// file's count skips the comparison.
TEST(VerifyTypeDocCount, CountsBoundsAndTheFile) {
    struct Case {
        const char* count;
        std::string formCode;
        int actual;
        const char* list;
    };
    const Case cases[] = {
        {"5", kPu1, 5, ""},
        {"0", kPu1, 5, "10241019"},
        {"201", kPu1, 201, "1024"},
        {"200", kPu1, 200, ""},
        {"201", kPu3, 201, ""},
        {"3", kPu2, 1, ""},
        {"3", kPu3, 2, "1019"},
        {"3", kPu3, -1, ""},
        {"", kPu1, 1, "1038"},
        {"x", kPu1, 1, "1037"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyTypeDocCount(c.count, c.formCode, c.actual), c.list) << c.count << " " << c.actual;
}

// Each finding shows its own value, as the report writes it when raised.
TEST(VerifyTypeDocCount, EachFindingShowsItsOwnValue) {
    {
        // While the report lives, each of the call's two findings is captured with the value it
        // showed when raised, not the value errorText holds afterwards.
        TextAtFinding report;
        verifyTypeDocCount("0", kPu1, 5);
        ASSERT_EQ(report.texts.size(), 2u);
        EXPECT_TRUE(endsWith(report.texts[0], "1..")) << codec::toUtf8(report.texts[0]);
        EXPECT_TRUE(endsWith(report.texts[1], " 5")) << codec::toUtf8(report.texts[1]);
    }
    {
        TextAtFinding report;
        verifyTypeDocCount("201", kPu1, 7);
        ASSERT_EQ(report.texts.size(), 2u);
        EXPECT_TRUE(endsWith(report.texts[0], " 7"));
        EXPECT_TRUE(endsWith(report.texts[1], "1..200"));
    }
    // Outside the report the last check's value stands.
    verifyTypeDocCount("201", kPu1, 201);
    EXPECT_TRUE(endsWith(*errorText(1024), "1..200"));
}

// The field picks which code a mismatch raises: 1092, 1093 or 1094. An empty total counts as 0. A
// total that is too long raises 1027 and is still compared, while one with a letter raises only
// 1037. ПУ-1 and ПУ-2 packs must leave the totals empty (1041), and an unknown form is not
// checked.
TEST(VerifyTypeSums, TotalsOfAPu3Pack) {
    struct Case {
        const char* total;
        std::string formCode;
        int actual;
        PackTotal field;
        const char* list;
    };
    const Case cases[] = {
        {"1500", kPu3, 1500, PackTotal::Payments, ""},
        {"1500", kPu3, 1499, PackTotal::Payments, "1092"},
        {"1500", kPu3, 1499, PackTotal::Benefits, "1093"},
        {"1500", kPu3, 1499, PackTotal::Contributions, "1094"},
        {"", kPu3, 0, PackTotal::Payments, ""},
        {"", kPu3, 5, PackTotal::Payments, "1092"},
        {"1234567890123", kPu3, 0, PackTotal::Payments, "10271092"},
        {"12x", kPu3, 12, PackTotal::Benefits, "1037"},
        {"0", kPu1, 0, PackTotal::Payments, "1041"},
        {"0", kPu2, 0, PackTotal::Contributions, "1041"},
        {"", kPu1, 0, PackTotal::Payments, ""},
        {"7", "ПУ-4", 0, PackTotal::Payments, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyTypeSums(c.total, c.formCode, c.actual, c.field), c.list) << c.total;
    // The text of 1093 then ends with the file's total, 1499.
    verifyTypeSums("1500", kPu3, 1499, PackTotal::Benefits);
    EXPECT_TRUE(endsWith(*errorText(1093), " 1499"));
}
