/*
 * Implements the typed-text rules as pure functions over Windows-1251 text. readDate settles a
 * blank year first, then hands the text to parseDate; years, quarter codes, numbers, regions and
 * pack numbers are plain text transforms. contribution works on 128-bit integers: it rewrites the
 * rate as the decimal digits to_chars prints, multiplies by the amount, and divides by a power of
 * ten with half-even rounding, so no floating-point product is rounded.
 */
#include "field_rules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "codec/cp1251.h"
#include "dataset/plain_text.h"
#include "text_rules.h"

namespace ambrel::input_rules {
namespace {

using namespace codec::literals;
using dataset::Status;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Typed or pasted text may carry tabs and line breaks around its value:
// they are blanks here as spaces are.
constexpr auto isSpaceOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };

// One or two digits.
std::optional<int> dayOrMonth(std::string_view s) {
    // Empty text, more than two characters or a non-digit fail: "07" gives 7, "7 " gives nothing.
    if (s.empty() || s.size() > 2 || !isDigit(s[0]) || (s.size() == 2 && !isDigit(s[1]))) return std::nullopt;
    return s.size() == 1 ? s[0] - '0' : (s[0] - '0') * 10 + (s[1] - '0');
}

// "dd/mm/yyyy" or "dd/mm" (the current year), blanks around it ignored.
std::optional<dataset::Date> parseDate(std::string_view text, int currentYear) {
    // After trimming, the text before the first slash is the day and the text up to a second slash
    // is the month; with no second slash the whole remainder is the month.
    text = dataset::trimBlanks(text, isSpaceOrControl);
    const auto slash1 = text.find('/');
    if (slash1 == std::string_view::npos) return std::nullopt;
    const auto rest = text.substr(slash1 + 1);
    const auto slash2 = rest.find('/');
    const auto day = dayOrMonth(text.substr(0, slash1));
    const auto month = dayOrMonth(rest.substr(0, slash2));
    int year = currentYear;
    if (slash2 != std::string_view::npos) {
        const auto digits = rest.substr(slash2 + 1);
        // The year must be exactly four digits: "1/2/03" is refused here, not completed.
        if (digits.size() != 4) return std::nullopt;
        year = 0;
        for (char c : digits) {
            if (!isDigit(c)) return std::nullopt;
            year = year * 10 + (c - '0');
        }
    }
    if (!day || !month) return std::nullopt;
    return dataset::makeDate(year, *month, *day);
}

std::string fourDigitYear(int year) {
    char buf[16];
    // Zero-padded to four places, so completeYear always has four leading characters to take: 987
    // becomes "0987".
    std::snprintf(buf, sizeof buf, "%04d", year);
    return buf;
}

using Wide = __int128;

Wide powerOfTen(int n) {
    Wide p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// n / d taken to the nearest whole number, halves to the even neighbour.
Wide divideHalfEven(Wide n, Wide d) {
    const bool negative = n < 0;
    if (negative) n = -n;
    Wide q = n / d;
    const Wide r2 = (n % d) * 2;
    // Rounding works on the magnitude and the sign is put back afterwards. With d = 100, 12350
    // gives q 123 and r2 100 equal to d with q odd, so 124; 12250 stays 122; -12350 gives -124.
    if (r2 > d || (r2 == d && q % 2 != 0)) ++q;
    return negative ? -q : q;
}

}  // namespace

Status readDate(std::string_view typed, const BlankYear& blankYear, int currentYear, std::optional<dataset::Date>& out) {
    out.reset();
    // Only blanks and slashes, the empty text included, clear the column with success.
    if (typed.find_first_not_of(" /") == std::string_view::npos) return Status::done();
    std::string text(typed);
    // "/    " (a slash and four blanks) marks a year left blank in the mask.
    if (typed.find("/    ") != std::string_view::npos) {
        switch (blankYear.kind) {
            case BlankYear::Kind::Refused: return Status::failed(std::string(kWrongDate));
            case BlankYear::Kind::Owner:
                if (!dataset::trimBlanks(blankYear.ownerYear, isSpaceOrControl).empty()) {
                    // Keeps the six characters "dd/mm/" and appends the owner's year as stored:
                    // "01/02/    " with year "2003" becomes "01/02/2003".
                    text = std::string(typed.substr(0, 6)) + std::string(blankYear.ownerYear);
                    break;
                }
                // A blank owner year falls through to the current-year case.
                [[fallthrough]];
            // Cutting the text to "dd/mm" makes parseDate take currentYear.
            case BlankYear::Kind::Current: text = std::string(typed.substr(0, 5)); break;
        }
    }
    const auto date = parseDate(text, currentYear);
    if (!date) return Status::failed(std::string(kWrongDate));
    out = *date;
    return Status::done();
}

std::string completeYear(std::string_view typed, int currentYear) {
    std::string digits;
    for (char c : dataset::trimBlanks(typed, isSpaceOrControl))
        if (c != ' ') digits += c;
    // Four or more digits are returned whole; an empty entry gives the whole current year, and "2
    // 7" becomes "27", then "2027" in 2003.
    if (digits.size() >= 4) return digits;
    return fourDigitYear(currentYear).substr(0, 4 - digits.size()) + digits;
}

// When there is no blank, find gives npos and substr keeps the whole text; the result is a view
// into typed and lives only as long as that text.
std::string_view quartersCode(std::string_view typed) { return typed.substr(0, typed.find(' ')); }

std::string numberText(std::string_view typed, bool noPersonalNumbers) {
    return noPersonalNumbers ? std::string(typed) : latinLookAlike(typed);
}

std::string regionText(std::string_view typed) {
    if (typed.empty()) return {};
    const std::string upper = upperCaseRus(typed);
    // The search runs on the upper-cased text, so a lower-case "край" anywhere is found; the text
    // is returned exactly as typed.
    for (std::string_view word : {"ОБЛАСТЬ"_w, "КРАЙ"_w, "РЕСПУБЛИКА"_w})
        if (upper.find(word) != std::string::npos) return std::string(typed);
    return std::string(typed) + std::string(" ОБЛАСТЬ"_w);
}

std::string_view packNumberText(std::string_view typed) {
    // Returns either the literal "1" or a view of typed itself.
    return typed.empty() || typed == "0" ? std::string_view("1") : typed;
}

// Counts bytes; in Windows-1251 each character is one byte.
bool amountFits(std::string_view typed) { return typed.size() <= 10; }

std::optional<std::int64_t> contribution(std::int64_t amount, double percent) {
    // The rate as its shortest exact decimal: mantissa digits × 10^exponent.
    if (!std::isfinite(percent) || std::fabs(percent) > 1e9) return std::nullopt;
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 14.5 gives "1.45e+01".
    const auto written = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::scientific);
    const std::string_view text(buf, std::size_t(written.ptr - buf));
    const auto e = text.find('e');
    Wide mantissa = 0;
    int decimals = 0;
    bool afterPoint = false;
    // Digits before 'e' make up the mantissa, and decimals counts the digits after the point:
    // "1.45e+01" gives 145 and 2.
    for (char c : text.substr(0, e)) {
        if (c == '.') afterPoint = true;
        if (!isDigit(c)) continue;
        mantissa = mantissa * 10 + (c - '0');
        decimals += afterPoint;
    }
    // The minus sign was skipped as a non-digit and is applied here.
    if (text[0] == '-') mantissa = -mantissa;
    int exponent = 0;
    // An explicit '+' is skipped because from_chars does not accept it; a '-' is read as part of
    // the number.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);

    // amount × mantissa × 10^(exponent − decimals) / 100
    const int scale = decimals - exponent + 2;
    // Example: 10000 at 14.5 gives exponent 1 and scale 2 - 1 + 2 = 3, so the product 1450000 is
    // divided by 1000, giving 1450.
    const Wide product = Wide(amount) * mantissa;
    Wide result;
    if (scale <= 0) result = product * powerOfTen(-scale);
    else if (scale > 36) result = 0;
    else result = divideHalfEven(product, powerOfTen(scale));
    // A result outside the int64 range gives nothing instead of a truncated value.
    if (result > std::numeric_limits<std::int64_t>::max() || result < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return std::int64_t(result);
}

}  // namespace ambrel::input_rules
