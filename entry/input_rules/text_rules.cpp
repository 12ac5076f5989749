/*
 * Implements the program's case mapping and look-alike replacement through fixed byte arithmetic
 * and two position-paired tables; no system locale is consulted.
 */
#include "text_rules.h"

#include "codec/cp1251.h"

namespace ambrel::input_rules {
namespace {

using namespace codec::literals;

// The tables pair by position, so the nth Cyrillic capital becomes the nth Latin letter; the
// static_assert keeps their lengths equal.
constexpr std::string_view kCyrillicLookAlikes = "ЕТОРАНКХСВМ"_w;
constexpr std::string_view kLatinLookAlikes = "ETOPAHKXCBM";
static_assert(kCyrillicLookAlikes.size() == kLatinLookAlikes.size());

}  // namespace

char upCaseRus(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
    // In Windows-1251 the bytes from 0xE0 are а..я, exactly 0x20 above А..Я.
    if (u >= 0xE0) return static_cast<char>(u - 0x20);  // а..я
    if (u == 0xB8) return static_cast<char>(0xA8);       // ё
    return c;
}

std::string upperCaseRus(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upCaseRus(c);
    return out;
}

std::string latinLookAlike(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (const auto at = kCyrillicLookAlikes.find(c); at != std::string_view::npos) c = kLatinLookAlikes[at];
    return out;
}

}  // namespace ambrel::input_rules
