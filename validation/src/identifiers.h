// Identifiers of the forms: the personal and insurance numbers, the payer's
// identification code (UNN) and registration number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nortak {

// "00000000000000": a person who refused an insurance number.
inline constexpr std::string_view kRefusedNumber = "00000000000000";

// Layout and check digit of a 14-character personal number; with lettersOnly
// position 8 must be a Latin capital, otherwise also a digit 1..7.
bool isPersonalNumber(std::string_view value, bool lettersOnly);

// How a personal number disagrees with the person's sex and birth date.
struct Consistency {
    std::uint8_t century = 0;  // 1..3: the birth year's century, 0 agrees
    std::uint8_t sex = 0;      // 4 a man's number is not odd, 8 a woman's not even
    std::uint8_t date = 0;     // 12: day, month or year differ
    std::uint8_t sum() const { return century + sex + date; }
};
Consistency personalNumberConsistency(std::string_view number, std::string_view sex, std::string_view birthDate);

// Cyrillic capitals that look like Latin ones become those Latin capitals.
std::string latinLookAlike(std::string_view value);
char latinLookAlike(char c);

// The rule of an insurance number: characters and error 69.
void checkInsuranceNumber(std::string_view value);

bool isValidUnn(std::string_view value);
bool isValidRegNo(std::string_view value);

}  // namespace nortak
