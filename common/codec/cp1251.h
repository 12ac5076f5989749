// The suite's one text codec. Every file the suite reads or writes and every
// text that crosses the validation library is Windows-1251; the programs
// speak UTF-8 (Qt) and convert at their edges through these functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace codec {

// Unicode code points of the Windows-1251 bytes 0x80..0xFF (0 for the one
// unassigned byte, 0x98).
inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Windows-1251 byte of a code point, or -1 when the code page has none.
constexpr int cp1251FromCodePoint(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x410 && cp <= 0x44F) return static_cast<int>(cp - 0x410 + 0xC0);
    for (std::size_t i = 0; i < kCp1251High.size(); ++i)
        if (kCp1251High[i] != 0 && kCp1251High[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

constexpr char32_t codePointOf(unsigned char c) {
    return c < 0x80 ? c : kCp1251High[c - 0x80];
}

// Decodes one UTF-8 sequence starting at text[pos]; advances pos. Malformed
// input yields U+FFFD and skips one byte.
constexpr char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || pos + extra >= text.size()) {
        ++pos;
        return 0xFFFD;
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char cont = byte(pos + i);
        if ((cont & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

// A UTF-8 string literal re-encoded in Windows-1251 at compile time, so that
// rule code can be written with readable Cyrillic literals: "ЗГЛВ"_w. The
// view is NUL-terminated: its data() can be passed as a C string.
template <std::size_t N>
struct Utf8Literal {
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    char text[N];
};

template <std::size_t N>
struct EncodedLiteral {
    char bytes[N]{};
    std::size_t size = 0;
};

template <Utf8Literal L>
consteval auto encodeLiteral() {
    constexpr std::size_t n = sizeof(L.text);
    EncodedLiteral<n> out;
    std::string_view in(L.text, n - 1);
    std::size_t pos = 0;
    while (pos < in.size()) {
        const int b = cp1251FromCodePoint(nextCodePoint(in, pos));
        if (b < 0) throw std::logic_error("literal has a character outside Windows-1251");
        out.bytes[out.size++] = static_cast<char>(b);
    }
    return out;
}

template <Utf8Literal L>
inline constexpr auto kEncoded = encodeLiteral<L>();

namespace literals {
template <Utf8Literal L>
constexpr std::string_view operator""_w() {
    return {kEncoded<L>.bytes, kEncoded<L>.size};
}
}  // namespace literals

// Windows-1251 -> UTF-8. The unassigned byte 0x98 becomes U+FFFD.
std::string toUtf8(std::string_view cp1251);

// UTF-8 -> Windows-1251. A character the code page lacks becomes '?'.
std::string fromUtf8(std::string_view utf8);

// CP866 (DOS Cyrillic) -> Windows-1251, byte for byte, the same length.
// Box-drawing characters, which Windows-1251 lacks, become '+', '-' or '|'.
std::string cp866ToCp1251(std::string_view cp866);

// Upper and lower case of Windows-1251 text: Latin, Cyrillic with Ё, and the
// other Cyrillic letters of the code page; independent of the C locale.
char toUpper(char c);
char toLower(char c);
std::string toUpper(std::string_view cp1251);
std::string toLower(std::string_view cp1251);

}  // namespace codec
