/*
 * Builds the character classes of the text fields and applies the character-level text rule.
 * charFlags scans a value into a bit set. checkText turns those bits into errors or warnings
 * according to the mode. checkNamePart adds the length limits of name parts. Classes are built by
 * chaining with and withRange, each of which returns a copy, so every constant extends an earlier
 * one without changing it.
 */
#include "char_classes.h"

#include "codec/cp1251.h"
#include "error_list.h"

namespace nortak {

using namespace codec::literals;

namespace {
// Ё is added separately because in Windows-1251 it lies outside the 0xC0..0xDF range of the other
// capitals.
constexpr CharClass kCyrUpper = CharClass{}.withRange(kCyrUpperFirst, kCyrUpperLast).with("Ё"_w);
}  // namespace

const CharTable& upperCaseTable() {
    // Built once, on the first call, by asking codec::toUpper for each of the 256 byte values.
    static const CharTable table = [] {
        CharTable t{};
        for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = codec::toUpper(static_cast<char>(b));
        return t;
    }();
    return table;
}

const CharClass kDigitChars = CharClass{}.withRange('0', '9');
// Small letters are not members. checkNamePart still accepts them through TextLowerAllowed.
const CharClass kNameChars = kCyrUpper.with(" '-");
const CharClass kNumberChars = kDigitChars.with("ABCEFGHKMPV");
const CharClass kPhoneChars = kDigitChars.with(" ()-");
const CharClass kPlaceChars = kCyrUpper.withRange('0', '9').with(" -CIVX");
const CharClass kCountryChars = kCyrUpper.with(" -");
const CharClass kSeriesChars = kCyrUpper.with("-CIVX");
// Latin and Cyrillic letters of similar shape are listed separately, since their bytes differ.
const CharClass kPassportNoChars = kDigitChars.with("ABCEHKMOPTX").with("АВЕКМНОРСТХ"_w);
const CharClass kAddressChars = kCyrUpper.withRange('0', '9').with(" \",-./;\\CIVX");
const CharClass kActivityChars =
    kCyrUpper.withRange(kCyrLowerFirst, kCyrLowerLast).withRange('0', '9').with("X").with("ё"_w);

std::uint8_t charFlags(const CharClass& cls, std::string_view value) {
    if (value.empty()) return 255;
    std::uint8_t flags = 0;
    for (char c : value)
        if (!cls.contains(c)) {
            // Stops at the first outside character; flag 1 only says that one exists.
            flags |= 1;
            break;
        }
    const std::size_t leading = value.find_first_not_of(' ');
    // An all-blank value returns 16 alone, dropping flag 1. Example: "  " against kDigitChars,
    // which lacks the blank, gives 16, not 17.
    if (leading == std::string_view::npos) return 16;
    if (leading > 0) flags |= 2;
    // Searching only after the leading blanks keeps a leading run from counting twice: "  АБ"
    // gives 2, "А  Б" gives 4.
    if (value.substr(leading).find("  ") != std::string_view::npos) flags |= 4;
    if (value.find(" -") != std::string_view::npos || value.find("- ") != std::string_view::npos) flags |= 8;
    return flags;
}

namespace {

bool isLowerCyrillic(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= kCyrLowerFirst && u <= kCyrLowerLast) || c == kYoLower;
}

bool hasForeignCharacter(std::string_view value, const CharClass& cls, bool lowerAllowed) {
    for (char c : value)
        if (!cls.contains(c) && !(lowerAllowed && isLowerCyrillic(c))) return true;
    return false;
}

void reportTextFindings(std::string_view value, const CharClass& cls, std::uint8_t flags, bool lowerAllowed) {
    if (flags == 0) return;
    if (flags == 16) {
        addError(Kind::Error, 49);
        return;
    }
    // Flag 1 is checked again with small letters allowed, so "Иванов" sets flag 1 yet gives no
    // error 37 under TextLowerAllowed.
    if ((flags & 1) && hasForeignCharacter(value, cls, lowerAllowed)) addError(Kind::Error, 37);
    if (flags & 2) addError(Kind::Warning, 46);
    if (flags & 4) addError(Kind::Warning, 47);
    if (flags & 8) addError(Kind::Warning, 48);
    if (value.back() == ' ') addError(Kind::Warning, 56);
}

}  // namespace

std::uint8_t checkText(std::string_view value, const CharClass& cls, TextMode mode) {
    const std::uint8_t flags = charFlags(cls, value);
    if (flags == 255) return 255;
    switch (mode) {
        case TextMode::Code:
            // In Code mode, an all-blank value is also error 37, and flags 2, 4 and 8 are ignored.
            if ((flags & 1) || flags == 16) addError(Kind::Error, 37);
            break;
        case TextMode::Text:
        case TextMode::TextLowerAllowed:
            reportTextFindings(value, cls, flags, mode == TextMode::TextLowerAllowed);
            break;
    }
    return 0;
}

void checkNamePart(std::string_view value, bool minimumTwo) {
    if (value.empty()) return;
    checkText(value, kNameChars, TextMode::TextLowerAllowed);
    // Only one length finding is given: a one-letter value with minimumTwo gives 28; otherwise a
    // value over 28 characters gives 27.
    if (minimumTwo && value.size() < 2)
        addError(Kind::Error, 28);
    else if (value.size() > 28)
        addError(Kind::Error, 27);
}

}  // namespace nortak
