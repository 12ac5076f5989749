// Rules of the hiring and dismissal document in the older file formats,
// which only the whole-file check reaches.
#include "employment_checks.h"

#include <gtest/gtest.h>

#include "codec/cp1251.h"
#include "rule_findings.h"

using namespace nortak;
using namespace codec::literals;

TEST(ContractCode, DigitsAndAtMostTwo) {
    EXPECT_EQ(findingsOf([] { checkContractCode(""); }), "");
    EXPECT_EQ(findingsOf([] { checkContractCode("01"); }), "");
    EXPECT_EQ(findingsOf([] { checkContractCode("1"); }), "");
    EXPECT_EQ(findingsOf([] { checkContractCode("001"); }), "1027");
    EXPECT_EQ(findingsOf([] { checkContractCode("0x"); }), "1037");
    EXPECT_EQ(findingsOf([] { checkContractCode("  "); }), "1037");
}

TEST(HireCode, EmptyCodeBeforeTheLatestFormatNeedsAHiringDate) {
    for (std::string_view type : {"И"_w, "К"_w, "Р"_w}) {
        EXPECT_EQ(findingsOf([&] { checkHireCode("", type, "", "1.2"); }), "");
        EXPECT_EQ(findingsOf([&] { checkHireCode("", type, "01/02/2003", "1.0"); }), "1031");
        EXPECT_EQ(findingsOf([&] { checkHireCode("", type, "", "1.3"); }), "1038");
    }
    EXPECT_EQ(findingsOf([] { checkHireCode("", "О"_w, "01/02/2003", "1.1"); }), "");
    EXPECT_EQ(findingsOf([] { checkHireCode("03", "И"_w, "", "1.2"); }), "1105");
}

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
    for (const auto& c : cases)
        for (std::string_view version : {"1.0", "1.1", "1.2"})
            EXPECT_EQ(findingsOf([&] { checkDismissCode(c.code, c.type, c.hireCode, c.dismissDate, version); }),
                      c.findings)
                << c.code << " " << c.hireCode << " " << version;
}

TEST(DismissCode, LatestFormatOnlyAsksForItToStayEmpty) {
    EXPECT_EQ(findingsOf([] { checkDismissCode("02", "И"_w, "01", "", "1.3"); }), "1116");
    EXPECT_EQ(findingsOf([] { checkDismissCode("", "И"_w, "01", "31/03/2003", "1.3"); }), "");
}
