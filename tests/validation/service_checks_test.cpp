// Dates of the periods of service against today and the reporting period,
// in the latest file format and before it.
#include "service_checks.h"

#include <gtest/gtest.h>

#include "clock.h"
#include "codec/cp1251.h"
#include "rule_findings.h"

using namespace nortak;
using namespace codec::literals;

namespace {

using namespace std::chrono;

// kToday is the day FixedToday pins for every test. kTomorrow is the next day written dd/mm/yyyy
// (15 June 2004 plus one is 16/06/2004), so it is the nearest date that counts as being in the
// future.
constexpr sys_days kToday = 2004y / June / 15;
constexpr std::string_view kTomorrow = "16/06/2004";

// Each test owns a FixedToday member built from kToday, so the rules that compare with today see
// 15 June 2004 for the whole test rather than the system clock.
class ServiceDates : public ::testing::Test {
protected:
    FixedToday today_{kToday};
};

// Two activity values that the rules treat differently. A kContract start before the reporting
// period draws no 1101, while a kSpecial start does. Both draw 1102 when they fall after the
// period.
const std::string_view kContract = "ДОГОВОР"_w;
const std::string_view kSpecial = "СП1"_w;

}  // namespace

// For version 1.3, periodStart and periodEnd are a quarter and a year; for 1.2 they are two dates.
// Quarter 2 of 2003 behaves as 01/04/2003 to 30/06/2003: a start on 01/04 passes, 15/03 gives 1101
// and 01/07 gives 1102. Quarter "13" yields no period, so neither bound is tested.
TEST_F(ServiceDates, StartOfService) {
    struct Case {
        std::string_view start, activity, end, periodStart, periodEnd, version;
        // The expected codes, four digits each, joined in the order they are reported. For
        // example, "11251102" is 1125 followed by 1102, and an empty string means no finding.
        const char* findings;
    } const cases[] = {
        {"", "Х"_w, "", "2", "2003", "1.3", ""},
        {"01/04/2003", "Х"_w, "", "2", "2003", "1.3", "1041"},
        {"x", "X", "", "2", "2003", "1.3", "1041"},  // nothing but the mark's rule
        {"", kSpecial, "", "2", "2003", "1.3", "1038"},
        {"31/06/2003", kSpecial, "", "2", "2003", "1.3", "1057"},
        {kTomorrow, kSpecial, "01/01/2004", "5", "2004", "1.3", "1064"},
        {"01/04/2003", kSpecial, "30/06/2003", "2", "2003", "1.3", ""},
        {"15/03/2003", kSpecial, "30/06/2003", "2", "2003", "1.3", "1101"},
        {"15/03/2003", kContract, "30/06/2003", "2", "2003", "1.3", ""},  // a contract may begin earlier
        {"01/05/2003", kSpecial, "30/04/2003", "2", "2003", "1.3", "1125"},
        {"01/05/2003", kSpecial, "x", "2", "2003", "1.3", ""},
        {"01/07/2003", kSpecial, "", "2", "2003", "1.3", "1102"},
        {"01/07/2003", kContract, "30/06/2003", "2", "2003", "1.3", "11251102"},
        {"01/01/1999", kSpecial, "", "2", "2003", "1.3", "11011066"},
        {"01/01/1999", kContract, "", "2", "2003", "1.3", "1066"},
        {"01/07/2003", kSpecial, "", "13", "2003", "1.3", ""},  // no period to test against
        {"15/03/2003", kSpecial, "", "01/04/2003", "30/06/2003", "1.2", "1101"},
        {"01/07/2003", kSpecial, "", "01/04/2003", "30/06/2003", "1.2", "1102"},
        {"01/07/2003", kSpecial, "", "x", "30/06/2003", "1.2", "1102"},  // each bound on its own
    };
    // Each case builds its period with reportingPeriod and starts from an empty error list through
    // findingsOf. The streamed fields name the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] {
                      checkServiceStart(c.start, c.activity, c.end,
                                        reportingPeriod(c.periodStart, c.periodEnd, c.version));
                  }),
                  c.findings)
            << c.start << " " << c.end << " " << c.periodStart << " " << c.version;
}

// The end date follows the same pattern as the start. In 1.2 a bad period start ("x") suppresses
// the 1102 that a valid start gives, whereas for the start check each bound is tested on its own.
TEST_F(ServiceDates, EndOfService) {
    struct Case {
        std::string_view end, activity, periodStart, periodEnd, version;
        const char* findings;
    } const cases[] = {
        {"", "X", "2", "2003", "1.3", ""},
        {"30/06/2003", "Х"_w, "2", "2003", "1.3", "1041"},
        {"", kSpecial, "2", "2003", "1.3", "1038"},
        {"x", kSpecial, "2", "2003", "1.3", "1057"},
        {kTomorrow, kSpecial, "2", "2004", "1.3", "1064"},
        {"30/06/2003", kSpecial, "2", "2003", "1.3", ""},
        {"15/03/2003", kSpecial, "2", "2003", "1.3", "1101"},
        {"15/03/2003", kContract, "2", "2003", "1.3", ""},
        {"15/07/2003", kSpecial, "2", "2003", "1.3", "1102"},
        {"15/07/2003", kContract, "2", "2003", "1.3", "1102"},
        {"31/12/1999", kContract, "2", "2003", "1.3", "1066"},
        {"31/12/1999", kSpecial, "2", "2003", "1.3", "11011066"},
        {"15/07/2003", kSpecial, "01/04/2003", "30/06/2003", "1.2", "1102"},
        {"15/07/2003", kSpecial, "x", "30/06/2003", "1.2", ""},  // the end waits for a start
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf([&] {
                      // The end check receives no start date, only the end, the activity and the
                      // period.
                      checkServiceEnd(c.end, c.activity, reportingPeriod(c.periodStart, c.periodEnd, c.version));
                  }),
                  c.findings)
            << c.end << " " << c.periodStart << " " << c.version;
}
