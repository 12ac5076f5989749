/*
 * Tests the identifier checks: the 14-character personal number with its date digits, index-7
 * character, region letters and check digit, and how that number agrees with a sex and a birth
 * date. It also covers the Cyrillic-to-Latin look-alike replacement that lets the insurance number
 * check accept Cyrillic letters, the UNN and registration number rules, the reversible number
 * coding, and the strict and lenient date parser. kValid is a valid personal number whose last
 * digit, 8, is its check digit.
 */
#include "identifiers.h"

#include <gtest/gtest.h>

#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "number_coding.h"

using namespace nortak;
using namespace codec::literals;

namespace {
constexpr std::string_view kValid = "3150475A001PB8";

std::string withChar(std::string_view number, std::size_t at, char c) {
    std::string copy(number);
    copy[at] = c;
    return copy;
}
}  // namespace

// Both settings of the second argument accept kValid, and of the ten possible last digits only 8
// passes.
TEST(PersonalNumber, WorkedCheckDigitExampleAndItsNeighbours) {
    EXPECT_TRUE(isPersonalNumber(kValid, true));
    EXPECT_TRUE(isPersonalNumber(kValid, false));
    for (char d = '0'; d <= '9'; ++d) {
        if (d != '8') {
            EXPECT_FALSE(isPersonalNumber(withChar(kValid, 13, d), false)) << d;
        }
    }
}

// Changing the region changes the check digit, so each allowed region is tried with all ten
// digits. The refused regions, lowercase included, pass with none. Lengths 7, 13 and 15 and the
// empty text are refused.
TEST(PersonalNumber, RegionCodeAndLength) {
    for (std::string_view region : {"VA", "GB", "VF"}) {
        std::string n(kValid);
        n.replace(11, 2, region);
        // Find the check digit that fits, so only the region is tested.
        bool someDigitFits = false;
        for (char d = '0'; d <= '9'; ++d) someDigitFits |= isPersonalNumber(withChar(n, 13, d), true);
        EXPECT_TRUE(someDigitFits) << region;
    }
    for (std::string_view region : {"PA", "AB", "BP", "pb"}) {
        std::string n(kValid);
        n.replace(11, 2, region);
        for (char d = '0'; d <= '9'; ++d) EXPECT_FALSE(isPersonalNumber(withChar(n, 13, d), false)) << region;
    }
    EXPECT_FALSE(isPersonalNumber(kValid.substr(0, 7), false));
    EXPECT_FALSE(isPersonalNumber(kValid.substr(0, 13), false));
    EXPECT_FALSE(isPersonalNumber(std::string(kValid) + "0", false));
    EXPECT_FALSE(isPersonalNumber("", false));
}

TEST(PersonalNumber, DigitInPositionEightOnlyWhenAllowed) {
    // "3150475" "5" "001PB" + check digit: value of "5" is 5 at weight 3.
    std::string n = "31504755001PB";
    int fitting = -1;
    for (char d = '0'; d <= '9'; ++d)
        if (isPersonalNumber(n + d, false)) fitting = d;
    ASSERT_NE(fitting, -1);
    // With the second argument true the same number fails, so a digit at index 7 is accepted only
    // when that argument is false.
    EXPECT_FALSE(isPersonalNumber(n + static_cast<char>(fitting), true));
    EXPECT_FALSE(isPersonalNumber(withChar(n + static_cast<char>(fitting), 7, '8'), false));
}

TEST(PersonalNumber, DayAndMonthDigitRanges) {
    EXPECT_FALSE(isPersonalNumber(withChar(kValid, 1, '4'), false));   // day tens 4
    EXPECT_FALSE(isPersonalNumber(withChar(kValid, 3, '2'), false));   // month tens 2
    EXPECT_FALSE(isPersonalNumber(withChar(kValid, 0, '7'), false));   // century digit 7
}

// The sum adds the century, sex and date parts. Ж instead of М adds 8, birth year 1995 adds 12 and
// 2075 adds 3. An empty sex adds nothing, and an invalid date leaves only the sex part.
TEST(PersonalNumberConsistency, PartsForSexCenturyAndDate) {
    EXPECT_EQ(personalNumberConsistency(kValid, "М"_w, "15/04/1975").sum(), 0);
    EXPECT_EQ(personalNumberConsistency(kValid, "Ж"_w, "15/04/1975").sum(), 8);
    EXPECT_EQ(personalNumberConsistency(kValid, "М"_w, "15/04/1995").sum(), 12);
    EXPECT_EQ(personalNumberConsistency(kValid, "М"_w, "15/04/2075").sum(), 3);
    EXPECT_EQ(personalNumberConsistency(kValid, "Ж"_w, "31/02/1975").sum(), 8);  // no date: sex part alone
    EXPECT_EQ(personalNumberConsistency(kValid, "", "15/04/1975").sum(), 0);
    const auto c = personalNumberConsistency(withChar(kValid, 0, '4'), "М"_w, "15/04/1875");
    EXPECT_EQ(c.century, 1);
    EXPECT_EQ(c.sex, 4);
    EXPECT_EQ(c.date, 0);  // day, month and the year's last two digits agree
}

// Non-digits or missing characters where the date digits should be give the date part 12.
TEST(PersonalNumberConsistency, NonDigitDatePositionsNeverMatch) {
    EXPECT_EQ(personalNumberConsistency("3AB0475A001PB8", "М"_w, "15/04/1975").date, 12);
    EXPECT_EQ(personalNumberConsistency("3", "М"_w, "15/04/1975").date, 12);
}

// Eleven Cyrillic capitals become the Latin letters of the same shape. Other characters, such as Ж
// and digits, pass unchanged.
TEST(LatinLookAlike, ReplacesTheElevenLetters) {
    EXPECT_EQ(latinLookAlike("АВ12"_w), "AB12");
    EXPECT_EQ(latinLookAlike("ЕТОРАНКХСВМ"_w), "ETOPAHKXCBM");
    EXPECT_EQ(latinLookAlike("Ж"_w), "Ж"_w);
    EXPECT_EQ(latinLookAlike("3150475А001РВ8"_w), kValid);
}

// Cyrillic look-alikes are accepted and the empty text gives nothing. A digit-only number gives
// 1069, and the letter D gives 1037 before 1069.
TEST(InsuranceNumber, CharactersAndValidity) {
    const auto findings = [](std::string_view value) {
        resetErrors();
        checkInsuranceNumber(value);
        return errorList();
    };
    EXPECT_EQ(findings(kValid), "");
    EXPECT_EQ(findings("3150475А001РВ8"_w), "");  // Cyrillic look-alikes
    EXPECT_EQ(findings(""), "");
    EXPECT_EQ(findings("12345678901234"), "1069");
    EXPECT_EQ(findings("3150475D001PB8"), "10371069");
}

// After 10000000 only 7 fits as the check digit, and after 10000001 no digit fits. All zeros,
// eight digits and a letter are refused.
TEST(Unn, CheckDigitModuloEleven) {
    EXPECT_TRUE(isValidUnn("100000007"));
    EXPECT_TRUE(isValidUnn("123456783"));
    for (char d = '0'; d <= '9'; ++d) {
        if (d != '7') {
            EXPECT_FALSE(isValidUnn(std::string("10000000") + d));
        }
    }
    for (char d = '0'; d <= '9'; ++d) EXPECT_FALSE(isValidUnn(std::string("10000001") + d));
    EXPECT_FALSE(isValidUnn("000000000"));
    EXPECT_FALSE(isValidUnn("12345678"));
    EXPECT_FALSE(isValidUnn("12345678A"));
}

// A first digit of 8 or 0 and runs of zeros such as 00 or 000000 are refused, but a four-digit
// number passes.
TEST(RegNo, FirstDigitAndZeroGroups) {
    EXPECT_TRUE(isValidRegNo("123456789"));
    EXPECT_FALSE(isValidRegNo("823456789"));
    EXPECT_FALSE(isValidRegNo("023456789"));
    EXPECT_FALSE(isValidRegNo("100456789"));
    EXPECT_FALSE(isValidRegNo("123000000"));
    EXPECT_TRUE(isValidRegNo("1234"));
}

// codeNumber maps each character of its alphabet to one character, so the length is kept and
// decodeNumber restores the text. A character outside the alphabet, such as D, becomes '-', and
// decoding an uncoded character also gives '-'.
TEST(NumberCoding, RoundTripAndForeignCharacters) {
    const std::string plain = "0123456789ABCEFGHKMPV";
    const std::string coded = codeNumber(plain);
    EXPECT_EQ(coded.size(), plain.size());
    EXPECT_TRUE(isCodedNumber(coded));
    EXPECT_EQ(decodeNumber(coded), plain);
    EXPECT_EQ(decodeNumber(codeNumber(kValid)), kValid);
    EXPECT_EQ(codeNumber("1D2")[1], '-');
    EXPECT_EQ(decodeNumber("1"), "-");
    EXPECT_FALSE(isCodedNumber(""));
    EXPECT_FALSE(isCodedNumber(coded + "A"));
    // A coded number is never mistaken for a plain one after look-alike replacement.
    EXPECT_EQ(latinLookAlike(coded), coded);
}

// The strict form needs a real calendar day, while the lenient one also takes 0 for the day or
// month. One-digit days and months are read, but a two-digit year, a dot separator, trailing text
// and month 13 are refused.
TEST(ParseDate, StrictAndLenientForms) {
    EXPECT_TRUE(parseDate("29/02/2004"));
    EXPECT_FALSE(parseDate("29/02/2003"));
    EXPECT_FALSE(parseDate("31/04/2003"));
    EXPECT_FALSE(parseDate("00/05/1950"));
    EXPECT_TRUE(parseDate("00/05/1950", DateRule::Lenient));
    const auto noDayNoMonth = parseDate("00/00/1950", DateRule::Lenient);
    ASSERT_TRUE(noDayNoMonth);
    EXPECT_EQ(noDayNoMonth->month, 0);
    EXPECT_EQ(noDayNoMonth->day, 0);
    EXPECT_EQ(parseDate("15/00/1950", DateRule::Lenient)->day, 15);
    EXPECT_FALSE(parseDate("05/1999"));
    EXPECT_FALSE(parseDate("05.10.1999"));
    EXPECT_EQ(parseDate("1/2/2003")->month, 2);
    EXPECT_FALSE(parseDate("01/02/03"));
    EXPECT_FALSE(parseDate("01/02/2003x"));
    EXPECT_FALSE(parseDate("01/13/2003"));
    EXPECT_TRUE(parseDate("29/02/1900"));  // every fourth year, 1900 included
}
