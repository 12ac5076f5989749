#include "number_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace ambrel::dataset {
namespace {

constexpr char kGroupSeparator = '\xA0';  // no-break space in Windows-1251
constexpr char kDecimalSeparator = ',';

std::vector<std::string_view> sections(std::string_view format) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= format.size(); ++i) {
        if (i == format.size() || format[i] == ';') {
            out.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string formatSection(double magnitude, std::string_view section) {
    int intZeros = 0, decimals = 0, decimalZeros = 0;
    bool grouping = false, afterPoint = false;
    std::string prefix, suffix;
    bool seenDigit = false;
    for (char c : section) {
        if (c == '0' || c == '#') {
            seenDigit = true;
            if (afterPoint) {
                ++decimals;
                if (c == '0') decimalZeros = decimals;
            } else if (c == '0') {
                ++intZeros;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            grouping = true;
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
    std::string digits = buf;
    std::string fraction;
    if (const auto point = digits.find('.'); point != std::string::npos) {
        fraction = digits.substr(point + 1);
        digits.resize(point);
    }
    while (fraction.size() > std::size_t(decimalZeros) && !fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    while (digits.size() < std::size_t(intZeros)) digits.insert(digits.begin(), '0');
    if (grouping)
        for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(std::size_t(i), 1, kGroupSeparator);
    std::string out = prefix + digits;
    if (!fraction.empty()) out += kDecimalSeparator + fraction;
    return out + suffix;
}

}  // namespace

std::string formatNumber(double value, std::string_view format) {
    if (format.empty()) return plainNumber(value);
    const auto parts = sections(format);
    if (value == 0 && parts.size() >= 3 && !parts[2].empty()) return formatSection(0, parts[2]);
    if (value < 0 && parts.size() >= 2 && !parts[1].empty()) return formatSection(-value, parts[1]);
    const std::string text = formatSection(std::fabs(value), parts[0]);
    const bool shownAsZero = text.find_first_not_of(std::string("0") + kGroupSeparator + kDecimalSeparator) == std::string::npos;
    return value < 0 && !shownAsZero ? "-" + text : text;
}

std::string plainNumber(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string out = buf;
    for (char& c : out)
        if (c == '.') c = kDecimalSeparator;
    return out;
}

}  // namespace ambrel::dataset
