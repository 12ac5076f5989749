#include "collation.h"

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

bool isLower(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 0xE0 || c == 0xB8 || c == 0xB3 || c == 0xA2; }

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

}  // namespace ambrel::dataset
