#include "collation.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ambrel::dataset {
namespace {

// Primary weight of each byte: case-free letter order as above.
constexpr std::array<std::uint16_t, 256> makeWeights() {
    std::array<std::uint16_t, 256> w{};
    for (int b = 0; b < 256; ++b) w[b] = static_cast<std::uint16_t>(b);
    for (int i = 0; i < 26; ++i) w['A' + i] = w['a' + i] = static_cast<std::uint16_t>(300 + i);
    // Cyrillic alphabet positions, doubled to leave room for the extra letters.
    for (int i = 0; i < 32; ++i) {
        const int pos = (i <= 5 ? i : i + 1) * 2;  // room for Ё after Е
        w[0xC0 + i] = w[0xE0 + i] = static_cast<std::uint16_t>(400 + pos);
    }
    w[0xA8] = w[0xB8] = 400 + 6 * 2;          // Ё ё after Е
    w[0xB2] = w[0xB3] = 400 + (8 * 2 + 1);    // І і after И
    w[0xA1] = w[0xA2] = 400 + (20 * 2 + 1);   // Ў ў after У
    return w;
}

constexpr auto kWeights = makeWeights();
constexpr std::size_t kWeightLimit = 512;
static_assert(*std::max_element(kWeights.begin(), kWeights.end()) < kWeightLimit);

// The weights ranked from 1 up, so that each fits a byte and 0 is left to
// end a text's weights in its sort key.
constexpr std::array<unsigned char, 256> makeRanks() {
    std::array<bool, kWeightLimit> used{};
    for (const auto w : kWeights) used[w] = true;
    std::array<unsigned, kWeightLimit> rank{};
    unsigned next = 0;
    for (std::size_t w = 0; w < kWeightLimit; ++w)
        if (used[w]) rank[w] = ++next;
    std::array<unsigned char, 256> r{};
    for (int b = 0; b < 256; ++b) r[b] = static_cast<unsigned char>(rank[kWeights[b]]);
    return r;
}

constexpr auto kRanks = makeRanks();
static_assert(*std::min_element(kRanks.begin(), kRanks.end()) == 1);

constexpr bool isLower(unsigned char c) {
    return (c >= 'a' && c <= 'z') || c >= 0xE0 || c == 0xB8 || c == 0xB3 || c == 0xA2;
}

constexpr std::array<bool, 256> kLower = [] {
    std::array<bool, 256> lower{};
    for (int b = 0; b < 256; ++b) lower[b] = isLower(static_cast<unsigned char>(b));
    return lower;
}();

// Bytes of one weight are one byte, or a capital and its small letter: the
// case pass of two texts of equal weights is decided by the case alone.
constexpr bool caseTellsEqualWeightsApart() {
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            if (kWeights[a] == kWeights[b] && isLower(static_cast<unsigned char>(a)) == isLower(static_cast<unsigned char>(b)))
                return false;
    return true;
}
static_assert(caseTellsEqualWeightsApart());

}  // namespace

int compareText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto wa = kWeights[static_cast<unsigned char>(a[i])];
        const auto wb = kWeights[static_cast<unsigned char>(b[i])];
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Equal but for case: upper case first, then plain bytes.
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca == cb) continue;
        if (isLower(ca) != isLower(cb)) return isLower(ca) ? 1 : -1;
        return ca < cb ? -1 : 1;
    }
    return 0;
}

// The weights' ranks, a 0, then a bit per byte, set for a small letter (most
// significant bit first): the weights decide, then the length, then the
// first difference of case, upper case first.
char* writeSortKey(std::string_view text, char* out) {
    char* cases = out + text.size() + 1;
    unsigned bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out[i] = static_cast<char>(kRanks[c]);
        bits = bits << 1 | (kLower[c] ? 1u : 0u);
        if (i % 8 == 7) *cases++ = static_cast<char>(bits), bits = 0;
    }
    out[text.size()] = 0;
    if (text.size() % 8 != 0) *cases++ = static_cast<char>(bits << (8 - text.size() % 8));
    return cases;
}

}  // namespace ambrel::dataset
