// Small text helpers shared by the rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nortak {

// The value of a text that is an integer (optional leading blanks, an
// optional sign, then decimal digits only), saturated to 64 bits;
// nothing for any other text, the empty text included.
std::optional<std::int64_t> parseInteger(std::string_view text);

// The value of the decimal digits at the start of a text, saturated to
// 64 bits; 0 when it begins with no digit.
std::int64_t leadingValue(std::string_view text);

bool allDigits(std::string_view text);

// 1-based position of part in value with case not told apart (Windows-1251
// rules, Cyrillic included); 0 when absent.
std::size_t posCI(std::string_view part, std::string_view value);

}  // namespace nortak
