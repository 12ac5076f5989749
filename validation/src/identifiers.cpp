/*
 * Checks identifiers: the fourteen-character personal number by its layout and weighted check
 * digit, and its agreement with sex and birth date. It also checks the insurance number after
 * Cyrillic look-alikes are made Latin, the payer's UNN by a mod-11 digit, and the registration
 * number by its shape. Only checkInsuranceNumber reports to the ErrorList; the rest return results
 * to their callers.
 */
#include "identifiers.h"

#include <algorithm>
#include <array>

#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"

namespace nortak {

using namespace codec::literals;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLatinCapital(char c) { return c >= 'A' && c <= 'Z'; }

bool isRegionCode(std::string_view code) {
    return code == "PB" || code == "VA" || code == "GB" || code == "VF";
}

// The layout is: a first digit 1-6, a day 00-31, a month 00-12, two more digits, then at index 7 a
// Latin capital or, unless lettersOnly, a digit 1-7. After that come three digits, one of four
// region pairs and a final digit.
bool followsLayout(std::string_view v, bool lettersOnly) {
    if (v.size() != 14) return false;
    if (v[0] < '1' || v[0] > '6') return false;
    if (v[1] < '0' || v[1] > '3' || !isDigit(v[2]) || (v[1] == '3' && v[2] > '1')) return false;
    if (v[3] < '0' || v[3] > '1' || !isDigit(v[4]) || (v[3] == '1' && v[4] > '2')) return false;
    if (!isDigit(v[5]) || !isDigit(v[6])) return false;
    if (!isLatinCapital(v[7]) && (lettersOnly || v[7] < '1' || v[7] > '7')) return false;
    if (!isDigit(v[8]) || !isDigit(v[9]) || !isDigit(v[10])) return false;
    return isRegionCode(v.substr(11, 2)) && isDigit(v[13]);
}

// The weights 7, 3, 1 repeat over the first 13 characters, with a letter counting 10 for A up to
// 35 for Z; for example, 'A' at index 7 (weight 3) adds 30. The sum mod 10 must equal the last
// digit.
int checkDigit(std::string_view v) {
    static constexpr int kWeights[3] = {7, 3, 1};
    int sum = 0;
    for (std::size_t i = 0; i < 13; ++i) {
        const int value = isDigit(v[i]) ? v[i] - '0' : v[i] - 'A' + 10;
        sum += value * kWeights[i % 3];
    }
    return sum % 10;
}

// Positions from..from+1 of the number as a two-digit value, or -1.
int twoDigits(std::string_view number, std::size_t from) {
    if (!isDigit(number[from]) || !isDigit(number[from + 1])) return -1;
    return (number[from] - '0') * 10 + (number[from + 1] - '0');
}

// Gives 1, 2 or 3 when the first digit is outside the birth year's pair (1-2 up to 1900, 3-4 up to
// 2000, 5-6 up to 2100), and 0 otherwise. For example, born 1985 with first digit 5 gives 2.
std::uint8_t centuryPart(int birthYear, char first) {
    auto notOneOf = [first](char a, char b) { return first != a && first != b; };
    if (birthYear <= 1900) return notOneOf('1', '2') ? 1 : 0;
    if (birthYear <= 2000) return notOneOf('3', '4') ? 2 : 0;
    if (birthYear <= 2100) return notOneOf('5', '6') ? 3 : 0;
    return 0;
}

std::uint8_t sexPart(std::string_view sex, char first) {
    // An М needs an odd first digit and a Ж an even one. A mismatch gives 4 or 8, and any other
    // sex text gives 0.
    if (sex == "М"_w && first != '1' && first != '3' && first != '5') return 4;
    if (sex == "Ж"_w && first != '2' && first != '4' && first != '6') return 8;
    return 0;
}

}  // namespace

bool isPersonalNumber(std::string_view value, bool lettersOnly) {
    return followsLayout(value, lettersOnly) && checkDigit(value) == value[13] - '0';
}

Consistency personalNumberConsistency(std::string_view number, std::string_view sex, std::string_view birthDate) {
    Consistency result;
    if (number.empty()) return result;
    result.sex = sexPart(sex, number[0]);
    const auto birth = parseDate(birthDate, DateRule::Strict);
    if (!birth) return result;
    result.century = centuryPart(birth->year, number[0]);
    // Positions that are not digits never match the date.
    if (number.size() < 7 || twoDigits(number, 1) != birth->day || twoDigits(number, 3) != birth->month ||
        twoDigits(number, 5) != birth->year % 100)
        result.date = 12;
    return result;
}

char latinLookAlike(char c) {
    static constexpr auto kTable = [] {
        constexpr std::string_view kCyrillic = "ЕТОРАНКХСВМ"_w;
        constexpr std::string_view kLatin = "ETOPAHKXCBM";
        std::array<char, 256> table{};
        for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<char>(b);
        for (std::size_t i = 0; i < kCyrillic.size(); ++i)
            table[static_cast<unsigned char>(kCyrillic[i])] = kLatin[i];
        return table;
    }();
    return kTable[static_cast<unsigned char>(c)];
}

std::string latinLookAlike(std::string_view value) {
    std::string out(value);
    for (char& c : out) c = latinLookAlike(c);
    return out;
}

void checkInsuranceNumber(std::string_view value) {
    // Look-alikes are made Latin before the layout test, so a number typed with a Cyrillic Е or А
    // still matches. An empty value never gets finding 69.
    const std::string number = latinLookAlike(value);
    checkText(number, kNumberChars, TextMode::Text);
    if (!number.empty() && !isPersonalNumber(number, false)) addError(Kind::Error, 69);
}

bool isValidUnn(std::string_view value) {
    // A weighted-sum remainder of 10 can never equal a digit, so any such number is invalid.
    if (value.size() != 9 || !std::all_of(value.begin(), value.end(), isDigit) || value[0] == '0') return false;
    static constexpr int kWeights[8] = {29, 23, 19, 17, 13, 7, 5, 3};
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) sum += kWeights[i] * (value[i] - '0');
    return sum % 11 == value[8] - '0';
}

bool isValidRegNo(std::string_view value) {
    // Any length other than nine is accepted here.
    if (value.size() != 9) return true;
    return value[0] >= '1' && value[0] <= '7' && value.substr(1, 2) != "00" && value.substr(3) != "000000";
}

}  // namespace nortak
