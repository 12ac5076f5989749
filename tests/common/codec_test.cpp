#include "codec/cp1251.h"

#include <gtest/gtest.h>

using namespace codec::literals;

TEST(Cp1251Literal, EncodesCyrillicAtCompileTime) {
    constexpr std::string_view tag = "ЗГЛВ"_w;
    static_assert(tag.size() == 4);
    EXPECT_EQ(tag, "\xC7\xC3\xCB\xC2");
    EXPECT_EQ("Ёё№"_w, "\xA8\xB8\xB9");
    EXPECT_EQ("ПУ-1"_w.data()[4], '\0');
}

TEST(Cp1251, RoundTripsEveryAssignedByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x98) all += static_cast<char>(b);
    EXPECT_EQ(codec::fromUtf8(codec::toUtf8(all)), all);
}

// UTF-8 of a code point of the Basic Multilingual Plane, written out by hand.
std::string utf8Of(char32_t cp) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (cp < 0x80) return {byte(cp)};
    if (cp < 0x800) return {byte(0xC0 | (cp >> 6)), byte(0x80 | (cp & 0x3F))};
    return {byte(0xE0 | (cp >> 12)), byte(0x80 | ((cp >> 6) & 0x3F)), byte(0x80 | (cp & 0x3F))};
}

// Every byte, alone and at each place of the eight-byte runs that ASCII
// text is converted in, gives the UTF-8 of its code point; and every byte
// but the unassigned 0x98 comes back.
TEST(Cp1251, EveryByteConvertsToItsCodePointWhereverItStands) {
    std::string all, expected;
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = codec::codePointOf(static_cast<unsigned char>(b));
        const std::string utf8 = utf8Of(b == 0x98 ? 0xFFFD : cp);
        all += static_cast<char>(b);
        expected += utf8;
        for (std::size_t at = 0; at < 17; ++at) {
            std::string text(20, 'a');
            text[at] = static_cast<char>(b);
            ASSERT_EQ(codec::toUtf8(text), std::string(at, 'a') + utf8 + std::string(19 - at, 'a')) << b << " at " << at;
        }
    }
    EXPECT_EQ(codec::toUtf8(all), expected);
    std::string back = all;
    back[0x98] = '?';
    EXPECT_EQ(codec::fromUtf8(codec::toUtf8(all)), back);
    EXPECT_EQ(codec::toUtf8(""), "");
}

TEST(Cp1251, ConvertsToAndFromUtf8) {
    EXPECT_EQ(codec::toUtf8("\xCF\xD3-3"), "ПУ-3");
    EXPECT_EQ(codec::fromUtf8("Ошибка: №5"), "Ошибка: №5"_w);
}

TEST(Cp1251, ReplacesWhatTheCodePageLacks) {
    EXPECT_EQ(codec::fromUtf8("a\u4E2Db"), "a?b");
    EXPECT_EQ(codec::fromUtf8("x\xFFy"), "x?y");       // malformed UTF-8
    EXPECT_EQ(codec::fromUtf8("\xD0"), "?");           // truncated sequence
    EXPECT_EQ(codec::toUtf8("\x98"), "\uFFFD");
}

TEST(Cp866, ConvertsCyrillicByteForByte) {
    // "ЗГЛВ=" in CP866 is 87 83 8B 82 3D.
    EXPECT_EQ(codec::cp866ToCp1251("\x87\x83\x8B\x82="), "ЗГЛВ="_w);
    EXPECT_EQ(codec::cp866ToCp1251("\xA0\xAF\xE0\xEF\xF0\xF1"), "апряЁё"_w);
    const std::string boxes = codec::cp866ToCp1251("\xB3\xC4\xC5");
    EXPECT_EQ(boxes, "|-+");
}

TEST(CaseMapping, UpperAndLowerCyrillicLatinAndYo) {
    EXPECT_EQ(codec::toUpper("иванов-petrov ёж"_w), "ИВАНОВ-PETROV ЁЖ"_w);
    EXPECT_EQ(codec::toLower("ЗАРЕЧНЫЙ Ё"_w), "заречный ё"_w);
    EXPECT_EQ(codec::toUpper("123 №;"_w), "123 №;"_w);
}
