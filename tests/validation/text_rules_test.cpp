/*
 * These tests cover the text helpers shared by the field rules. charFlags sums bits for each shape
 * of a value, checkText turns those shapes into codes according to the mode, and checkNamePart
 * adds length bounds. The character classes, posCI and the integer parsers are checked on their
 * own. Each case clears the shared error list before its call and reads it afterwards, so the
 * codes belong to that call alone.
 */
#include <gtest/gtest.h>

#include "char_classes.h"
#include "codec/cp1251.h"
#include "error_list.h"
#include "text_utils.h"

using namespace nortak;
using namespace codec::literals;

namespace {

// The findings of checkText for one value.
std::string textFindings(std::string_view value, const CharClass& cls, TextMode mode) {
    // Without this reset, codes left in the shared list by an earlier case would prefix this one.
    resetErrors();
    checkText(value, cls, mode);
    return errorList();
}

struct TextCase {
    std::string_view value;
    TextMode mode;
    const char* findings;
};

}  // namespace

// The bits are: 1 for a character outside the class, 2 for a leading blank, 4 for two blanks
// inside the text, and 8 for a blank beside a hyphen. An all-blank value gives 16 alone and an
// empty value gives 255. The last value, " ИВ  АН - 7", sets 1, 2, 4 and 8, which sum to 15.
TEST(CharFlags, ClassifiesBlanksHyphensAndForeignCharacters) {
    EXPECT_EQ(charFlags(kNameChars, ""), 255);
    EXPECT_EQ(charFlags(kNameChars, "   "), 16);
    EXPECT_EQ(charFlags(kDigitChars, "  "), 16);  // all blanks: 16 alone, whatever the class
    EXPECT_EQ(charFlags(kNameChars, "ИВАНОВ"_w), 0);
    EXPECT_EQ(charFlags(kNameChars, " ИВАНОВ"_w), 2);
    EXPECT_EQ(charFlags(kNameChars, "  ИВАН ОВ"_w), 2);  // leading blanks are not "two in a row"
    EXPECT_EQ(charFlags(kNameChars, "ИВАН  ОВ"_w), 4);
    EXPECT_EQ(charFlags(kNameChars, "ИВАН -ОВ"_w), 8);
    EXPECT_EQ(charFlags(kNameChars, "ИВАН7"_w), 1);
    EXPECT_EQ(charFlags(kNameChars, " ИВ  АН - 7"_w), 1 | 2 | 4 | 8);
}

// An empty value returns 255 and adds no code in any mode. A single valid letter returns 0.
TEST(CheckText, EmptyValueReportsNothingInEveryMode) {
    for (auto mode : {TextMode::Code, TextMode::Text, TextMode::TextLowerAllowed}) {
        resetErrors();
        EXPECT_EQ(checkText("", kNameChars, mode), 255);
        EXPECT_EQ(errorList(), "");
    }
    resetErrors();
    EXPECT_EQ(checkText("А"_w, kNameChars, TextMode::Text), 0);
}

// Code mode reports only 1037, for blanks and foreign characters alike. Text mode also rejects
// small letters. TextLowerAllowed accepts Cyrillic small letters but not Latin ones. An all-blank
// text gives 1049. One trailing blank passes, but two give 0047 and 0056. Codes appear in the
// order 1037, 0046, 0047, 0048, 0056.
TEST(CheckText, FindingsOfEachModeAndShape) {
    const TextCase cases[] = {
        {"  ", TextMode::TextLowerAllowed, "1049"},
        {"  ", TextMode::Code, "1037"},
        {"ИВАНОВА-ПЕТРОВА"_w, TextMode::TextLowerAllowed, ""},
        {"ИВАНОВА - ПЕТРОВА"_w, TextMode::TextLowerAllowed, "0048"},
        {"ИВАНОВА -ПЕТРОВА"_w, TextMode::TextLowerAllowed, "0048"},
        {"ИВАНОВА- ПЕТРОВА"_w, TextMode::TextLowerAllowed, "0048"},
        {" ИВАНОВ"_w, TextMode::TextLowerAllowed, "0046"},
        {"ИВАНОВ7"_w, TextMode::TextLowerAllowed, "1037"},
        {"иванов"_w, TextMode::TextLowerAllowed, ""},
        {"иванов"_w, TextMode::Text, "1037"},
        {"иван  петров"_w, TextMode::TextLowerAllowed, "0047"},
        {"ivanov", TextMode::TextLowerAllowed, "1037"},  // only Cyrillic small letters pass
        {"12 4", TextMode::Code, "1037"},
        {" 12  4", TextMode::Code, "1037"},  // no warnings for codes
        {"ИВАНОВ "_w, TextMode::TextLowerAllowed, ""},
        {"ИВАНОВ  "_w, TextMode::TextLowerAllowed, "00470056"},
        {" ИВАН  ОВ - 7 "_w, TextMode::Text, "10370046004700480056"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textFindings(c.value, kNameChars, c.mode), c.findings) << codec::toUtf8(c.value);
}

// A single character gives 1028 only when minimumTwo is set. Up to 28 characters pass and 29 give
// 1027. An empty value adds nothing.
TEST(CheckNamePart, LengthBoundsAndEmptyValue) {
    const auto findings = [](std::string_view value, bool minimumTwo) {
        resetErrors();
        checkNamePart(value, minimumTwo);
        return errorList();
    };
    EXPECT_EQ(findings("А"_w, true), "1028");
    EXPECT_EQ(findings("А"_w, false), "");
    EXPECT_EQ(findings("", true), "");
    EXPECT_EQ(findings(std::string(28, '\xC0'), true), "");
    EXPECT_EQ(findings(std::string(29, '\xC0'), true), "1027");
    EXPECT_EQ(findings("А1"_w, true), "1037");
}

TEST(CharacterClasses, HoldTheirListedCharacters) {
    EXPECT_TRUE(kNumberChars.contains('V'));
    EXPECT_FALSE(kNumberChars.contains('D'));
    EXPECT_TRUE(kPassportNoChars.contains("Х"_w[0]));
    EXPECT_FALSE(kPassportNoChars.contains("Б"_w[0]));
    EXPECT_TRUE(kAddressChars.contains('\\'));
    EXPECT_TRUE(kAddressChars.contains('"'));
    EXPECT_FALSE(kAddressChars.contains('A'));
    EXPECT_TRUE(kPlaceChars.contains('X'));
    EXPECT_FALSE(kCountryChars.contains('1'));
    EXPECT_TRUE(kActivityChars.contains("ё"_w[0]));
    EXPECT_FALSE(kActivityChars.contains(' '));
    EXPECT_TRUE(kNameChars.contains("Ё"_w[0]));
    EXPECT_TRUE(kNameChars.contains('\''));
}

// The match position is counted from 1, so a match beginning at the fourth character gives 4. Both
// a miss and an empty pattern give 0.
TEST(PosCI, FindsWithoutRegardToCase) {
    EXPECT_EQ(posCI("район"_w, "ЛЕСРАЙОН"_w), 4u);
    EXPECT_EQ(posCI("край"_w, "ЛЕСНАЯ ОБЛАСТЬ"_w), 0u);
    EXPECT_EQ(posCI("", "ЛЕС"_w), 0u);
}

// parseInteger accepts leading blanks, a sign and leading zeros. It gives no value for empty,
// sign-only or trailing-junk text, and clamps to INT64_MAX. leadingValue reads only the leading
// digits, giving 0 when there are none.
TEST(Numbers, ParseIntegerAndLeadingValueNeverOverflow) {
    EXPECT_EQ(parseInteger("0042"), 42);
    EXPECT_EQ(parseInteger(" -7"), -7);
    EXPECT_FALSE(parseInteger(""));
    EXPECT_FALSE(parseInteger("12a"));
    EXPECT_FALSE(parseInteger("-"));
    EXPECT_EQ(parseInteger("99999999999999999999999"), INT64_MAX);
    EXPECT_EQ(leadingValue("123abc"), 123);
    EXPECT_EQ(leadingValue("abc"), 0);
    EXPECT_EQ(leadingValue("999999999999999999999999x"), INT64_MAX);
}
