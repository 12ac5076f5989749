#include "cp1251.h"

#include <cstring>

namespace codec {
namespace {

constexpr std::array<unsigned char, 128> kCp866ToCp1251 = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0x3F, 0x3F, 0x3F, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0xB7, 0xB7, 0x76, 0xB9, 0xA4, 0x3F, 0xA0,
};

// The UTF-8 sequence of each Windows-1251 byte, ready to copy: the
// unassigned byte 0x98 becomes U+FFFD. Four bytes an entry, so that one
// fixed-size copy moves any of them.
struct Utf8Sequence {
    char bytes[3];
    unsigned char size;
};
static_assert(sizeof(Utf8Sequence) == 4);

constexpr std::array<Utf8Sequence, 256> kToUtf8 = [] {
    std::array<Utf8Sequence, 256> table{};
    for (int b = 0; b < 256; ++b) {
        char32_t cp = codePointOf(static_cast<unsigned char>(b));
        if (b >= 0x80 && cp == 0) cp = 0xFFFD;
        const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
        if (cp < 0x80) table[b] = {{byte(cp)}, 1};
        else if (cp < 0x800) table[b] = {{byte(0xC0 | (cp >> 6)), byte(0x80 | (cp & 0x3F))}, 2};
        else table[b] = {{byte(0xE0 | (cp >> 12)), byte(0x80 | ((cp >> 6) & 0x3F)), byte(0x80 | (cp & 0x3F))}, 3};
    }
    return table;
}();

// The Windows-1251 byte of each code point a two-byte UTF-8 sequence can
// hold, '?' where the code page has none.
// Filled from the code page's side, so that it stays within what every
// compiler evaluates at compile time.
constexpr std::array<char, 0x800> kFromTwoBytes = [] {
    std::array<char, 0x800> table{};
    table.fill('?');
    for (int b = 0; b < 0x100; ++b) {
        const char32_t cp = codePointOf(static_cast<unsigned char>(b));
        if (cp < 0x800 && cp1251FromCodePoint(cp) == b) table[cp] = static_cast<char>(b);
    }
    return table;
}();

// Walks the bytes in order: eight at a time through ascii(first) where all
// eight are ASCII, one at a time through other(byte) elsewhere.
template <typename Ascii, typename Other>
void walkBytes(std::string_view text, Ascii ascii, Other other) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & kHighBits) == 0) ascii(in + i);
        else
            for (std::size_t k = 0; k < 8; ++k) other(in[i + k]);
    }
    for (; i < n; ++i) other(in[i]);
}

// Case pairs of the Windows-1251 letters above ASCII: lower -> upper.
constexpr std::array<unsigned char, 256> kUpper = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 32);
    for (int b = 0xE0; b <= 0xFF; ++b) table[b] = static_cast<unsigned char>(b - 32);
    constexpr std::pair<unsigned char, unsigned char> pairs[] = {
        {0xB8, 0xA8}, {0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
        {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5}, {0xBA, 0xAA},
        {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
    for (auto [lower, upper] : pairs) table[lower] = upper;
    return table;
}();

constexpr std::array<unsigned char, 256> kLower = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 255; b >= 0; --b)
        if (kUpper[b] != b) table[kUpper[b]] = static_cast<unsigned char>(b);
    return table;
}();

template <typename Map>
std::string mapBytes(std::string_view text, Map map) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(map(static_cast<unsigned char>(text[i])));
    return out;
}

// Converts into room for the UTF-8 length, which no result exceeds, and
// returns the length written. ASCII goes eight bytes at a time, and
// two-byte sequences, which hold the Cyrillic letters, through a table; the
// rest one code point at a time.
std::size_t convertFromUtf8(std::string_view utf8, char* out) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    char* to = out;
    std::size_t pos = 0;
    while (pos < n) {
        const unsigned char lead = in[pos];
        std::uint64_t word;
        if (lead < 0x80 && n - pos >= 8 && (std::memcpy(&word, in + pos, 8), (word & kHighBits) == 0)) {
            std::memcpy(to, &word, 8);
            to += 8;
            pos += 8;
        } else if (lead < 0x80) {
            *to++ = static_cast<char>(lead);
            ++pos;
        } else if ((lead >> 5) == 0x6 && pos + 1 < n && (in[pos + 1] & 0xC0) == 0x80) {
            do {  // a run of them: a Cyrillic word
                *to++ = kFromTwoBytes[std::size_t(in[pos] & 0x1F) << 6 | (in[pos + 1] & 0x3F)];
                pos += 2;
            } while (pos + 1 < n && (in[pos] >> 5) == 0x6 && (in[pos + 1] & 0xC0) == 0x80);
        } else {
            const int b = cp1251FromCodePoint(nextCodePoint(utf8, pos));
            *to++ = b < 0 ? '?' : static_cast<char>(b);
        }
    }
    return std::size_t(to - out);
}

}  // namespace

// The exact length first, so that the text is allocated once; then the
// bytes, a piece at a time through a small buffer, so that the text is
// written once. Each sequence is copied whole: the buffer has room for
// the three bytes it may write past the end.
std::string toUtf8(std::string_view cp1251) {
    std::size_t length = cp1251.size();
    walkBytes(cp1251, [](const unsigned char*) {}, [&](unsigned char b) { length += kToUtf8[b].size - 1u; });
    std::string out;
    out.reserve(length);
    constexpr std::size_t kPiece = 4096;
    char buffer[3 * kPiece + 3];
    for (std::size_t at = 0; at < cp1251.size(); at += kPiece) {
        char* to = buffer;
        walkBytes(
            cp1251.substr(at, kPiece),
            [&](const unsigned char* eight) {
                std::memcpy(to, eight, 8);
                to += 8;
            },
            [&](unsigned char b) {
                std::memcpy(to, &kToUtf8[b], sizeof(Utf8Sequence));
                to += kToUtf8[b].size;
            });
        out.append(buffer, std::size_t(to - buffer));
    }
    return out;
}

// Short texts, most of them, are converted on the stack and copied once at
// their length, so that one short enough is kept without a heap block.
std::string fromUtf8(std::string_view utf8) {
    char buffer[256];
    if (utf8.size() <= sizeof buffer) return std::string(buffer, convertFromUtf8(utf8, buffer));
    std::string out(utf8.size(), '\0');
    out.resize(convertFromUtf8(utf8, out.data()));
    return out;
}

std::string cp866ToCp1251(std::string_view cp866) {
    return mapBytes(cp866, [](unsigned char c) { return c < 0x80 ? c : kCp866ToCp1251[c - 0x80]; });
}

char toUpper(char c) { return static_cast<char>(kUpper[static_cast<unsigned char>(c)]); }
char toLower(char c) { return static_cast<char>(kLower[static_cast<unsigned char>(c)]); }

std::string toUpper(std::string_view cp1251) {
    return mapBytes(cp1251, [](unsigned char c) { return kUpper[c]; });
}

std::string toLower(std::string_view cp1251) {
    return mapBytes(cp1251, [](unsigned char c) { return kLower[c]; });
}

}  // namespace codec
