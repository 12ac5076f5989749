/*
 * Parses integers, reads leading digits and finds text without regard to case. Values are built by
 * one shared accumulator that clamps at the largest 64-bit value instead of overflowing.
 */
#include "text_utils.h"

#include <limits>
#include <string>

#include "codec/cp1251.h"

namespace nortak {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Callers pass only digits. Once the next step would exceed kMax, the value becomes kMax and stays
// there for the remaining digits.
std::int64_t accumulateDigits(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) {
        const int d = c - '0';
        value = value > (kMax - d) / 10 ? kMax : value * 10 + d;
    }
    return value;
}

}  // namespace

bool allDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !allDigits(text)) return std::nullopt;
    const std::int64_t value = accumulateDigits(text);
    // Negating kMax stays in range, so a saturated negative value is -kMax.
    return negative ? -value : value;
}

std::int64_t leadingValue(std::string_view text) {
    const std::size_t end = text.find_first_not_of("0123456789");
    return accumulateDigits(text.substr(0, end));
}

std::size_t posCI(std::string_view part, std::string_view value) {
    // An empty part gives 0 here, where std::string::find would report a match at the start.
    if (part.empty()) return 0;
    const std::string haystack = codec::toUpper(value);
    const std::size_t at = haystack.find(codec::toUpper(part));
    // Finding "ab" in "xAB" gives 2.
    return at == std::string::npos ? 0 : at + 1;
}

}  // namespace nortak
