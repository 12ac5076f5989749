// Character classes of the text fields and the character-level text rule.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nortak {

// A set of Windows-1251 characters.
class CharClass {
public:
    constexpr CharClass() = default;
    constexpr CharClass with(std::string_view chars) const {
        CharClass c = *this;
        for (char ch : chars) c.members_[static_cast<unsigned char>(ch)] = true;
        return c;
    }
    constexpr CharClass withRange(unsigned char first, unsigned char last) const {
        CharClass c = *this;
        for (int ch = first; ch <= last; ++ch) c.members_[ch] = true;
        return c;
    }
    constexpr bool contains(char ch) const { return members_[static_cast<unsigned char>(ch)]; }

private:
    std::array<bool, 256> members_{};
};

extern const CharClass kDigitChars;
extern const CharClass kNameChars;
extern const CharClass kNumberChars;
extern const CharClass kPhoneChars;
extern const CharClass kPlaceChars;
extern const CharClass kCountryChars;
extern const CharClass kSeriesChars;
extern const CharClass kPassportNoChars;
extern const CharClass kAddressChars;
extern const CharClass kActivityChars;

// A character for each Windows-1251 character, looked up by its byte.
using CharTable = std::array<char, 256>;
inline char mapped(const CharTable& table, char c) { return table[static_cast<unsigned char>(c)]; }

// The upper case as codec::toUpper() gives it: the whole-file check
// upper-cases every line it reads.
const CharTable& upperCaseTable();

// Cyrillic capitals А..Я and small а..я in Windows-1251.
inline constexpr unsigned char kCyrUpperFirst = 0xC0, kCyrUpperLast = 0xDF;
inline constexpr unsigned char kCyrLowerFirst = 0xE0, kCyrLowerLast = 0xFF;
inline constexpr char kYoUpper = '\xA8', kYoLower = '\xB8';

// The text rule's findings as flags: 1 a character outside the class,
// 2 leading blanks, 4 two blanks in a row, 8 a blank beside a hyphen;
// 16 alone when the value is all blanks; 255 for an empty value.
std::uint8_t charFlags(const CharClass& cls, std::string_view value);

// Code: codes and numbers, error 37 only. Text: texts with warnings.
// TextLowerAllowed: as Text, with small Cyrillic letters accepted.
enum class TextMode { Code, Text, TextLowerAllowed };

// Reports the text rule's findings for the mode; 255 for an empty value
// (callers report a required field), 0 otherwise.
std::uint8_t checkText(std::string_view value, const CharClass& cls, TextMode mode);

// Surname, name or patronymic: characters, and a length of 2 (when
// minimumTwo) to 28.
void checkNamePart(std::string_view value, bool minimumTwo);

}  // namespace nortak
