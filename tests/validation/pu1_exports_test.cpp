// The questionnaire's field checks through the library's public header.
#include "nortak.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "codec/cp1251.h"
#include "date_text.h"

using namespace codec::literals;
using namespace testdates;

namespace {

// Form types and sexes as CP1251 text; the tests pass their data() to the C exports.
const std::string_view R = "Р"_w, I = "И"_w, V = "В"_w;
const std::string_view M = "М"_w, F = "Ж"_w;
// Fourteen zeros as the personal number. In the normal mode the checks take it as a given number;
// after noPersonalNumbers several take it as none given, so CheckA_05_POL then wants the sex.
constexpr std::string_view kRefused = "00000000000000";
// A man born on 15 April 1975.
constexpr std::string_view kPersNo = "3150475A001PB8";
// kPersNo carries this date as its second to seventh characters, 150475, and its first character
// goes with the male sex. The personal-number cases that keep kBorn and M therefore expect no date
// or sex finding.
constexpr std::string_view kBorn = "15/04/1975";

// The personal number's check digit appended to its first 13 characters.
std::string withCheckDigit(std::string_view first13) {
    // The weights 7, 3, 1 repeat over the 13 characters; digits count as their value and Latin
    // capitals count from 10 for A upward. For 3150475A001PB the weighted sum is 218, so the check
    // digit is 8, which gives kPersNo. Only digits and Latin capitals come out right.
    int sum = 0;
    for (std::size_t i = 0; i < 13; ++i) {
        const char c = first13[i];
        const int value = c >= '0' && c <= '9' ? c - '0' : c - 'A' + 10;
        sum += value * (i % 3 == 0 ? 7 : i % 3 == 1 ? 3 : 1);
    }
    return std::string(first13) + static_cast<char>('0' + sum % 10);
}

// Failure messages print the CP1251 text as UTF-8 so that it stays readable.
std::string utf8(std::string_view text) { return codec::toUtf8(text); }

// Each test starts and ends in the normal mode.
class Pu1Exports : public ::testing::Test {
protected:
    // The mode is library-wide state, so each test starts and ends in the normal mode whatever an
    // earlier test set.
    void SetUp() override { SetModeNotLN(0); }
    void TearDown() override { SetModeNotLN(0); }
    // Switches to the mode without personal numbers for the rest of the test; TearDown undoes it.
    static void noPersonalNumbers() { SetModeNotLN(1); }
};

// These come from the real system date, so the age and future cases are built from it rather than
// from fixed dates.
const std::string kToday = dateText(systemToday());
const std::string kTomorrow = dateText(systemToday() + days{1});

// The date count years before today, in the text form the checks read.
std::string yearsBeforeToday(int count) { return dateText(yearsFrom(systemToday(), -count)); }

}  // namespace

// A lowercase letter is refused as a wrong character. ИХ raises 1037 before 1027, so characters
// are checked before length. Null counts as empty.
TEST_F(Pu1Exports, FormType) {
    const std::pair<std::string_view, const char*> cases[] = {
        {I, ""}, {R, ""}, {V, ""}, {"", "1038"}, {"ИИ"_w, "1027"}, {"Х"_w, "1037"}, {"и"_w, "1037"}, {"ИХ"_w, "10371027"},
    };
    for (const auto& [type, list] : cases) EXPECT_STREQ(CheckA_01_TYP(type.data()), list) << utf8(type);
    EXPECT_STREQ(CheckA_01_TYP(nullptr), "1038");
}

// With which 3 a missing value only warns (0039), while 1 and 2 require it; types И and В skip the
// requirement. A one-letter value raises 1028 only when minTwo is set. 0x100 and 0x103 act as 0
// and 3, so only the low byte of each number counts. 29 letters are too many.
TEST_F(Pu1Exports, NameParts) {
    struct Case {
        std::string_view value, type;
        int which, minTwo;
        const char* list;
    };
    const Case cases[] = {
        {"", R, 3, 1, "0039"},          {"", R, 1, 1, "1038"},        {"", R, 2, 0, "1038"},
        {"", I, 1, 1, ""},              {"", V, 3, 1, ""},            {"И"_w, R, 1, 1, "1028"},
        {"И"_w, R, 1, 0, ""},           {"И"_w, R, 1, 0x100, ""},     {"", R, 0x103, 1, "0039"},
        {"ИВАНОВ"_w, R, 1, 1, ""},      {"иванов"_w, R, 1, 1, ""},    {"IVANOV", R, 1, 1, "1037"},
        {"ИВАНОВА-ПЕТРОВА"_w, R, 1, 1, ""},
        {"ААААААААААААААААААААААААААААА"_w, R, 1, 1, "1027"},  // 29 letters
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_02_FIO(c.value.data(), c.type.data(), c.which, c.minTwo), c.list)
            << utf8(c.value) << " " << c.which;
}

// An empty sex passes once a personal number is given, and in the normal mode fourteen zeros count
// as given. A lowercase letter is accepted, and two letters are too long.
TEST_F(Pu1Exports, Sex) {
    struct Case {
        std::string_view sex, type, persNo;
        const char* list;
    };
    const Case cases[] = {
        {"", R, "", "1038"},      {"", R, kPersNo, ""},   {"", R, kRefused, ""},  {"", I, "", ""},
        {"МЖ"_w, R, "", "1027"},  {"м"_w, R, "", ""},     {"Ж"_w, R, "", ""},     {"X", R, "", "1037"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_05_POL(c.sex.data(), c.type.data(), c.persNo.data()), c.list) << utf8(c.sex);
    noPersonalNumbers();
    EXPECT_STREQ(CheckA_05_POL("", R.data(), kRefused.data()), "1038");
    EXPECT_STREQ(CheckA_05_POL("", R.data(), kPersNo.data()), "");
}

// Only 0 and 1 pass, 01 is too long, and type И skips the requirement.
TEST_F(Pu1Exports, Citizenship) {
    struct Case {
        std::string_view value, type;
        const char* list;
    };
    const Case cases[] = {
        {"1", R, ""}, {"0", R, ""}, {"2", R, "1037"}, {"01", R, "1027"}, {"", R, "1038"}, {"", I, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_06_GR(c.value.data(), c.type.data(), ""), c.list) << c.value;
}

// At the fill date the age must be at least 14 and at most 100, both ends inclusive, and the birth
// must come before the fill date. A missing day and month behave as the first: 00/00/1950 is
// exactly 14 on 01/01/1964 and not on 31/12/1963, while 00/05/1950 is not yet 14 on 01/01/1964. A
// personal number lifts the requirement.
TEST_F(Pu1Exports, BirthDateAgainstTodayAndFillDate) {
    const std::string tenYears = yearsBeforeToday(10), fourteen = yearsBeforeToday(14), hundred = yearsBeforeToday(100),
                      hundredOne = yearsBeforeToday(101);
    // One day short of fourteen years, to test the lower age bound from just inside.
    const std::string almostFourteen = dateText(yearsFrom(systemToday(), -14) + days{1});
    struct Case {
        std::string_view birth, type, fill, persNo;
        const char* list;
    };
    const Case cases[] = {
        {"31/02/1950", R, kToday, "", "1057"},
        {"15.04.1975", R, kToday, "", "1057"},
        {tenYears, R, kToday, "", "0060"},
        {almostFourteen, R, kToday, "", "0060"},
        {fourteen, R, kToday, "", ""},
        {hundred, R, kToday, "", ""},
        {hundredOne, R, kToday, "", "0061"},
        {kToday, R, kToday, "", "1065"},
        {"15/04/1975", R, "14/04/1975", "", "1065"},
        {kTomorrow, R, kToday, "", "1064"},
        {"00/00/1950", R, "", "", ""},        // day and month not given: still a date
        {"00/05/1950", R, "01/01/1964", "", "0060"},
        {"00/00/1950", R, "01/01/1964", "", ""},
        {"00/00/1950", R, "31/12/1963", "", "0060"},
        {"15/04/1975", R, "junk", "", ""},    // a fill date that is no date is not compared
        {"", R, kToday, "", "1038"},
        {"", R, kToday, kPersNo, ""},
        {"", I, kToday, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_07_DR(c.birth.data(), c.type.data(), c.fill.data(), c.persNo.data()), c.list)
            << c.birth << " / " << c.fill;
    noPersonalNumbers();
    EXPECT_STREQ(CheckA_07_DR("", R.data(), "", kRefused.data()), "1038");
}

// A separate word naming a kind of place raises 0128, in any case and at either end; a word that
// only begins with one, as in ГОРОДОК or СЕЛОВО, does not. Hyphens and digits are allowed, but a
// dot is not. One letter is too short and 30 too long. An empty town warns with 0039 unless a
// personal number is given or the type is И.
TEST_F(Pu1Exports, BirthTown) {
    struct Case {
        std::string_view town;
        const char* list;
    };
    const Case cases[] = {
        {"ЗАРЕЧНЫЙ"_w, ""},
        {"Г ЗАРЕЧНЫЙ"_w, "0128"},
        {"ЗАРЕЧНЫЙ ГОРОД"_w, "0128"},
        {"поселок село ключи"_w, "0128"},
        {"ДЕРЕВНЯ КЛЮЧИ"_w, "0128"},
        {"КЛЮЧИ ДЕРЕВНЯ"_w, "0128"},
        {"ЗАРЕЧНЫЙ ГОРОДОК"_w, ""},
        {"ГОРОДОК"_w, ""},
        {"СЕЛОВО"_w, ""},
        {"Г. ЗАРЕЧНЫЙ"_w, "1037"},
        {"Я"_w, "1028"},
        {"ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ"_w, "1027"},
        {"ЗАРЕЧНЫЙ-2"_w, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(CheckA_08_GOR(c.town.data(), R.data(), ""), c.list) << utf8(c.town);
    EXPECT_STREQ(CheckA_08_GOR("", R.data(), ""), "0039");
    EXPECT_STREQ(CheckA_08_GOR("", R.data(), kPersNo.data()), "");
    EXPECT_STREQ(CheckA_08_GOR("", I.data(), ""), "");
}

// A district word standing alone raises 1043, and any text not ending in Й or й raises 0044. So
// ЛЕСНОЙ Р-Н gets both, and РАЙСКИЙ gets neither. An empty district passes.
TEST_F(Pu1Exports, BirthDistrict) {
    struct Case {
        std::string_view district;
        const char* list;
    };
    const Case cases[] = {
        {"ЛЕСНОЙ"_w, ""},
        {"", ""},
        {"РАЙОН ЛЕСНОЙ"_w, "1043"},
        {"ЛЕСНОВ"_w, "0044"},
        {"ЛЕСНОЙ Р-Н"_w, "10430044"},
        {"ЛЕСНОЙ РАЙ."_w, "103710430044"},
        {"лесной район"_w, "10430044"},
        {"лесной"_w, ""},
        {"Й"_w, "1028"},
        {"РАЙСКИЙ"_w, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(CheckA_09_RAY(c.district.data()), c.list) << utf8(c.district);
}

// Without ОБЛАСТЬ, КРАЙ or РЕСПУБЛИКА as a whole word, the region warns 0045, so КРАЙНИЙ does not
// count. Case does not matter, and an empty region passes.
TEST_F(Pu1Exports, BirthRegion) {
    struct Case {
        std::string_view region;
        const char* list;
    };
    const Case cases[] = {
        {"ЛЕСНАЯ ОБЛАСТЬ"_w, ""},   {"ЛЕСНАЯ"_w, "0045"},     {"КРАЙНИЙ"_w, "0045"},
        {"ЛЕСНОЙ КРАЙ"_w, ""},      {"КРАЙ ЛЕСНОЙ"_w, ""},    {"РЕСПУБЛИКА КОМИ"_w, ""},
        {"лесная область"_w, ""},   {"", ""},                 {"О"_w, "00451028"},
    };
    for (const auto& c : cases) EXPECT_STREQ(CheckA_10_OBL(c.region.data()), c.list) << utf8(c.region);
}

// The citizenship argument is fixed at "1". 30 letters are too long and Latin letters are refused.
// An empty country warns unless a personal number is given or the type is В.
TEST_F(Pu1Exports, BirthCountry) {
    struct Case {
        std::string_view country, type, persNo;
        const char* list;
    };
    const Case cases[] = {
        {"БЕЛАРУСЬ"_w, R, "", ""},  {"Б"_w, R, "", "1028"},  {"BELARUS", R, "", "1037"},
        {"", R, "", "0039"},        {"", R, kPersNo, ""},    {"", V, "", ""},
        {"ББББББББББББББББББББББББББББББ"_w, R, "", "1027"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_11_STRN(c.country.data(), c.type.data(), "1", c.persNo.data()), c.list)
            << utf8(c.country);
}

// With citizenship 1, a series is Latin letters, a hyphen and two Cyrillic capitals, or else four
// Cyrillic capitals. Any other shape raises 1050, and too few letters raise 1028. With citizenship
// 0, up to ten characters pass. When the personal number is all zeros, a series is required beside
// a six-digit passport number but not beside seven digits. With neither a series nor a number,
// 1035 is raised unless a personal number is given, and in the other mode zeros do not count as
// given.
TEST_F(Pu1Exports, PassportSeries) {
    struct Case {
        std::string_view series, type, citizenship, passNo, persNo;
        const char* list;
    };
    const Case cases[] = {
        {"IV-АБ"_w, R, "1", "123456", "", ""},
        {"АБВГ"_w, R, "1", "123456", "", ""},
        {"ИВ-АБ"_w, R, "1", "123456", "", "1050"},
        {"АБ"_w, R, "1", "123456", "", "1028"},
        {"IV-"_w, R, "1", "123456", "", "10501028"},
        {"-АБВ"_w, R, "1", "123456", "", "1050"},
        {"IV-АБ-В"_w, R, "1", "123456", "", "1050"},
        {"IV-AB", R, "1", "123456", "", "10371050"},  // Latin letters after the hyphen
        {"iv-аб"_w, R, "1", "123456", "", "10371050"},
        {"XXXXXX-АБВГ"_w, R, "1", "123456", "", "1027"},
        {"", R, "1", "123456", kRefused, "1038"},
        {"", R, "1", "1234567", kRefused, ""},
        {"", R, "1", "123456", "", ""},
        {"ABCDEFGHIJK", R, "0", "", "", "1027"},
        {"ABCDEFGHIJ", R, "0", "", "", ""},
        {"", R, "0", "", "", "1035"},
        {"", R, "1", "", "", "1035"},
        {"", R, "1", "", kPersNo, ""},
        {"", I, "1", "", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_12_PSER(c.series.data(), c.type.data(), c.citizenship.data(), c.passNo.data(),
                                    c.persNo.data()),
                     c.list)
            << utf8(c.series) << " " << c.passNo;
    noPersonalNumbers();
    EXPECT_STREQ(CheckA_12_PSER("", R.data(), "1", "", kRefused.data()), "1035");
}

// With a personal number, the passport number is two letters, Latin or Cyrillic, and seven digits;
// one letter and eight digits raise 1117, and bare digits raise 1025. Without a personal number,
// six digits pass, a letter raises 1051 and seven digits raise 1053. Citizenship 0 allows up to 20
// characters.
TEST_F(Pu1Exports, PassportNumber) {
    struct Case {
        std::string_view passNo, type, citizenship, persNo;
        const char* list;
    };
    const Case cases[] = {
        {"AB1234567", R, "1", kPersNo, ""},
        {"АВ1234567"_w, R, "1", kPersNo, ""},
        {"A12345678", R, "1", kPersNo, "1117"},
        {"ZZ1234567", R, "1", kPersNo, "10371117"},
        {"1234567", R, "1", kPersNo, "1025"},
        {"123456", R, "1", kRefused, "1025"},  // in the normal mode zeros are a given number
        {"123456", R, "1", "", ""},
        {"12345A", R, "1", "", "1051"},
        {"12345A", I, "1", "", ""},
        {"1234567", R, "1", "", "1053"},
        {"", R, "1", "", "1038"},
        {"", R, "1", kPersNo, ""},
        {"", I, "1", "", ""},
        {"123456789012345678901", R, "0", "", "1027"},
        {"12345678901234567890", R, "0", "", ""},
        {"", R, "0", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_13_PNOM(c.passNo.data(), c.type.data(), c.citizenship.data(), c.persNo.data()), c.list)
            << utf8(c.passNo) << " " << c.persNo;
}

// In this mode, seven digits beside zeros raise 1123, and five digits do so even for type И, which
// otherwise skips the number.
TEST_F(Pu1Exports, PassportNumberWithoutPersonalNumbers) {
    noPersonalNumbers();
    struct Case {
        std::string_view passNo, type;
        const char* list;
    };
    const Case cases[] = {
        {"123456", R, ""},      {"12345A", R, "1051"},  {"12345A", I, ""},    {"AB1234567", R, ""},
        {"A12345678", R, "1117"}, {"1234567", R, "1123"}, {"12345", I, "1123"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_13_PNOM(c.passNo.data(), c.type.data(), "1", kRefused.data()), c.list) << c.passNo;
    // Without the zeros the old passport's rule applies.
    EXPECT_STREQ(CheckA_13_PNOM("1234567", R.data(), "1", ""), "1053");
    EXPECT_STREQ(CheckA_13_PNOM("", R.data(), "1", kRefused.data()), "1038");
}

// The issue date must fall at age 14 or later (0063), after birth (1063), not after today (1064)
// and not after the fill date (1065). A future date raises only 1064, even when it also lies after
// the fill date.
TEST_F(Pu1Exports, PassportIssueDate) {
    const std::string born = yearsBeforeToday(30);
    const std::string issuedAtTen = dateText(yearsFrom(systemToday(), -20));
    // Thirty years back and then fourteen forward: issued at exactly age 14 to the person born
    // thirty years ago.
    const std::string issuedAtFourteen = dateText(yearsFrom(yearsFrom(systemToday(), -30), 14));
    const std::string dayBefore = dateText(systemToday() - days{1});
    // Issued a year before the birth.
    const std::string beforeBirth = yearsBeforeToday(31);
    struct Case {
        std::string_view issued, birth, fill;
        const char* list;
    };
    const Case cases[] = {
        {issuedAtTen, born, "", "0063"},
        {issuedAtFourteen, born, "", ""},
        {born, born, "", "0063"},
        {beforeBirth, born, "", "1063"},
        {"31/02/2003", "01/01/2010", "01/01/2000", "1057"},  // no date: nothing compared
        {kTomorrow, born, "", "1064"},
        {kTomorrow, born, dayBefore, "1064"},
        {kToday, born, dayBefore, "1065"},
        {kToday, born, kToday, ""},
        {kToday, "junk", "junk", ""},
        {kToday, "00/00/1950", "", ""},  // a birth date without day and month is not compared
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_14_PDV(c.issued.data(), R.data(), c.birth.data(), c.fill.data(), ""), c.list)
            << c.issued << " " << c.birth << " " << c.fill;
    EXPECT_STREQ(CheckA_14_PDV("", R.data(), "", "", ""), "1038");
    EXPECT_STREQ(CheckA_14_PDV("", R.data(), "", "", kPersNo.data()), "");
    EXPECT_STREQ(CheckA_14_PDV("", V.data(), "", "", ""), "");
}

// Up to 56 characters; dots and spaces pass, and # does not.
TEST_F(Pu1Exports, PassportIssuer) {
    const std::string longest(56, 'X'), tooLong(57, 'X');
    EXPECT_STREQ(CheckA_15_PKV("РОВД Г.МИНСКА"_w.data(), R.data(), ""), "");
    EXPECT_STREQ(CheckA_15_PKV("ровд г.минска"_w.data(), R.data(), ""), "");
    EXPECT_STREQ(CheckA_15_PKV("Р"_w.data(), R.data(), ""), "1028");
    EXPECT_STREQ(CheckA_15_PKV(longest.c_str(), R.data(), ""), "");
    EXPECT_STREQ(CheckA_15_PKV(tooLong.c_str(), R.data(), ""), "1027");
    EXPECT_STREQ(CheckA_15_PKV("РОВД #1"_w.data(), R.data(), ""), "1037");
    EXPECT_STREQ(CheckA_15_PKV("", R.data(), ""), "1038");
    EXPECT_STREQ(CheckA_15_PKV("", R.data(), kPersNo.data()), "");
    EXPECT_STREQ(CheckA_15_PKV("", I.data(), ""), "");
}

// A right check digit is not enough: digitLetter has one yet raises 1068 for citizenship 1, and it
// passes for citizenship 0. A Cyrillic А counts as the Latin one, and a lowercase letter raises
// 1037 and 1068. A sex mismatch gives 0075. A birth year differing in its two digits gives 0074,
// while 2075, which shares them, gives 0073. The series IV-АБ raises 1052 beside any number and
// lifts the requirement when the number is empty.
TEST_F(Pu1Exports, PersonalNumberInTheNormalMode) {
    const std::string woman = withCheckDigit("4150475A001PB");
    const std::string digitLetter = withCheckDigit("3150475" "5" "001PB");
    const std::string cyrillicA = std::string("3150475"_w) + std::string("А"_w) + "001PB8";
    struct Case {
        std::string_view persNo, sex, birth, citizenship, series;
        const char* list;
    };
    const Case cases[] = {
        {kPersNo, M, kBorn, "1", "", ""},
        {kPersNo, F, kBorn, "1", "", "0075"},
        {woman, F, kBorn, "1", "", ""},
        {kPersNo, M, "15/04/1995", "1", "", "0074"},
        {kPersNo, M, "15/04/2075", "1", "", "0073"},
        {kPersNo, F, "15/04/2075", "1", "", "00730075"},
        {kPersNo, M, "", "1", "", ""},
        {kRefused, M, kBorn, "1", "", "1068"},
        {"3150475A001PB9", M, kBorn, "1", "", "1068"},
        {cyrillicA, M, kBorn, "1", "", ""},
        {digitLetter, M, kBorn, "1", "", "1068"},
        {digitLetter, M, kBorn, "0", "", ""},
        {digitLetter, M, kBorn, "1", "IV-АБ"_w, "1052"},
        {kPersNo, M, kBorn, "1", "IV-АБ"_w, "1052"},
        {"3150475a001PB8", M, kBorn, "1", "", "10371068"},
        {"", M, kBorn, "1", "", "1038"},
        {"", M, kBorn, "0", "", ""},
        {"", M, kBorn, "1", "IV-АБ"_w, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_16_PLN(c.persNo.data(), R.data(), c.sex.data(), c.birth.data(), c.citizenship.data(),
                                   c.series.data()),
                     c.list)
            << utf8(c.persNo) << " " << c.birth;
    EXPECT_STREQ(CheckA_16_PLN("", I.data(), M.data(), "", "1", ""), "");
}

// In this mode only empty or all-zero numbers pass; any other number, valid or not, raises 1122.
TEST_F(Pu1Exports, PersonalNumberWithoutPersonalNumbers) {
    noPersonalNumbers();
    EXPECT_STREQ(CheckA_16_PLN(kRefused.data(), R.data(), M.data(), kBorn.data(), "1", ""), "");
    EXPECT_STREQ(CheckA_16_PLN("", R.data(), M.data(), kBorn.data(), "1", ""), "");
    EXPECT_STREQ(CheckA_16_PLN(kPersNo.data(), R.data(), M.data(), kBorn.data(), "1", ""), "1122");
    EXPECT_STREQ(CheckA_16_PLN("junk", R.data(), M.data(), kBorn.data(), "1", "IV-АБ"_w.data()), "1122");
}

// The index needs six digits, and five only warn (0026); the address takes up to 84 characters. In
// either mode, both warnings are dropped when any personal number, zeros included, is given.
TEST_F(Pu1Exports, PostalIndexAndAddress) {
    EXPECT_STREQ(CheckA_17_IND("12345", R.data(), ""), "0026");
    EXPECT_STREQ(CheckA_17_IND("123456", R.data(), ""), "");
    EXPECT_STREQ(CheckA_17_IND("12A456", R.data(), ""), "1037");
    EXPECT_STREQ(CheckA_17_IND("", R.data(), ""), "0039");
    EXPECT_STREQ(CheckA_17_IND("", I.data(), ""), "");
    EXPECT_STREQ(CheckA_17_IND("", R.data(), kRefused.data()), "");
    EXPECT_STREQ(CheckA_18_ADDR("УЛ. ЛЕНИНА, 5/2; КВ.7"_w.data(), R.data(), ""), "");
    EXPECT_STREQ(CheckA_18_ADDR(std::string(84, 'X').c_str(), R.data(), ""), "");
    EXPECT_STREQ(CheckA_18_ADDR(std::string(85, 'X').c_str(), R.data(), ""), "1027");
    EXPECT_STREQ(CheckA_18_ADDR("", R.data(), ""), "0039");
    EXPECT_STREQ(CheckA_18_ADDR("", R.data(), kRefused.data()), "");
    noPersonalNumbers();
    EXPECT_STREQ(CheckA_17_IND("", R.data(), kRefused.data()), "");
    EXPECT_STREQ(CheckA_18_ADDR("", R.data(), kRefused.data()), "");
}

// The insurance number is required for В and И and refused for Р (1041), which still gets the sex
// check. 13 and 14 digits raise 1069. For И the number must equal a given personal number (0099),
// while В is not compared. digitLetter passes here, though the personal-number check refuses it.
// The sex and birth findings 0072, 0071 and 0070 follow those of the personal number.
TEST_F(Pu1Exports, InsuranceNumberInTheNormalMode) {
    const std::string other = withCheckDigit("3150475B001PB");
    const std::string digitLetter = withCheckDigit("3150475" "5" "001PB");
    struct Case {
        std::string_view insNo, type, sex, birth, persNo;
        const char* list;
    };
    const Case cases[] = {
        {"", V, "", "", "", "1038"},
        {"", I, "", "", "", "1038"},
        {"", R, "", "", "", ""},
        {kPersNo, R, M, kBorn, "", "1041"},
        {"12345678901234", I, "", "", "", "1069"},
        {"1234567890123", I, "", "", "", "1069"},
        {kPersNo, I, M, kBorn, kPersNo, ""},
        {kPersNo, V, M, kBorn, other, ""},
        {kPersNo, I, M, kBorn, other, "0099"},
        {digitLetter, I, M, kBorn, kPersNo, ""},
        {kPersNo, I, F, kBorn, "", "0072"},
        {kPersNo, I, M, "15/04/1995", "", "0071"},
        {kPersNo, I, M, "15/04/2075", "", "0070"},
        {kPersNo, R, F, kBorn, other, "10410072"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CheckA_22_SNom(c.insNo.data(), c.type.data(), c.sex.data(), c.birth.data(), c.persNo.data()),
                     c.list)
            << utf8(c.insNo) << " " << utf8(c.type);
}

TEST_F(Pu1Exports, InsuranceNumberWithoutPersonalNumbers) {
    // Coded while still in the normal mode, before the switch below.
    const std::string coded = CodeLn(kPersNo.data());
    const std::string other = withCheckDigit("3150475B001PB");
    noPersonalNumbers();
    // In this mode the number arrives coded and is decoded before the same checks as in the normal
    // mode run.
    EXPECT_STREQ(CheckA_22_SNom(coded.c_str(), V.data(), M.data(), kBorn.data(), ""), "");
    EXPECT_STREQ(CheckA_22_SNom(coded.c_str(), I.data(), F.data(), kBorn.data(), ""), "0072");
    // A change may carry the number plainly.
    EXPECT_STREQ(CheckA_22_SNom(kPersNo.data(), I.data(), M.data(), kBorn.data(), ""), "");
    // Any other number is decoded, so a plain one turns into dashes that
    // agree with nothing.
    EXPECT_STREQ(CheckA_22_SNom(kPersNo.data(), V.data(), M.data(), kBorn.data(), ""), "10371069007000710072");
    // No warning 99 in this mode.
    EXPECT_STREQ(CheckA_22_SNom(kPersNo.data(), I.data(), M.data(), kBorn.data(), other.c_str()), "");
    // Checking leaves the caller's coding result alone.
    const char* decoded = DecodeLn(coded.c_str());
    CheckA_22_SNom(coded.c_str(), V.data(), M.data(), kBorn.data(), "");
    EXPECT_STREQ(decoded, kPersNo.data());
}

// Earlier names are refused for type Р (1041) and otherwise follow the name rules. The earlier
// birth date is required for И and В, refused for Р, and checked like the birth date, with 1065
// listed before 1041.
TEST_F(Pu1Exports, EarlierNameAndBirthDate) {
    struct NameCase {
        std::string_view value, type;
        int which;
        const char* list;
    };
    const NameCase names[] = {
        {"", I, 1, "1038"},      {"", V, 2, "1038"},  {"", V, 3, "0039"},     {"", R, 1, ""},
        {"ИВАНОВ"_w, R, 1, "1041"}, {"ИВАНОВ"_w, I, 1, ""}, {"И"_w, I, 2, "1028"}, {"И"_w, R, 3, "10281041"},
    };
    for (const auto& c : names)
        EXPECT_STREQ(CheckA_23_FIO(c.value.data(), c.type.data(), c.which), c.list) << utf8(c.value);

    struct DateCase {
        std::string_view birth, type, fill;
        const char* list;
    };
    const DateCase dates[] = {
        {"", I, "", "1038"},
        {"", V, "", "1038"},
        {"", R, "", ""},
        {kBorn, R, "", "1041"},
        {kBorn, I, "", ""},
        {"31/02/1950", R, "", "1057"},
        {kTomorrow, R, "", "1064"},
        {"00/00/1950", I, "01/01/1960", "0060"},
        {kBorn, R, "14/04/1975", "10651041"},
    };
    for (const auto& c : dates)
        EXPECT_STREQ(CheckA_26_DR(c.birth.data(), c.type.data(), c.fill.data()), c.list) << c.birth;
}
