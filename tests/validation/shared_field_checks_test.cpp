// The shared rules that read today's date, on a fixed day.
#include <gtest/gtest.h>

#include "clock.h"
#include "error_list.h"
#include "shared_field_checks.h"

using namespace nortak;
using namespace std::chrono;

namespace {

// This helper matches findingsOf: it clears the shared error list, runs the rule and returns the
// codes it added.
template <typename Rule>
std::string findings(Rule rule) {
    resetErrors();
    rule();
    return errorList();
}

}  // namespace

// On 1 January 2004 the earliest fill date accepted is 1 January 2003, and 31/12/2002 gives 1067.
// The next day, 02/01/2004, is already in the future.
TEST(FillDate, OnNewYearsDayTheYearBeforeStillCounts) {
    FixedToday fixed(2004y / January / 1);
    EXPECT_EQ(findings([] { checkFillDate("01/01/2004"); }), "");
    EXPECT_EQ(findings([] { checkFillDate("02/01/2004"); }), "1064");
    EXPECT_EQ(findings([] { checkFillDate("01/01/2003"); }), "");
    EXPECT_EQ(findings([] { checkFillDate("31/12/2002"); }), "1067");
}

// On 31 December 2004, 2005 is the next year. With a fill date in an earlier year it still gives
// only 1115.
TEST(ReportYear, BoundedByTheCurrentYear) {
    FixedToday fixed(2004y / December / 31);
    EXPECT_EQ(findings([] { checkReportYear("2004", ""); }), "");
    EXPECT_EQ(findings([] { checkReportYear("2005", ""); }), "1115");
    EXPECT_EQ(findings([] { checkReportYear("2005", "15/01/2002"); }), "1115");  // stops at the first finding
}
