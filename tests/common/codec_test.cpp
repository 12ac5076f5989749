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
