/*
 * Tests the shared list of findings and the texts made from it. addError appends a four-digit
 * code, adding a thousand for errors, and errorNumberAt reads codes back by position. errorText
 * picks the error or warning prefix from the code and fills the catalogue message's placeholders
 * from the addParam slots and state().fieldCaption. All of this lives in library state, so the
 * fixture clears it before each test.
 */
#include "error_list.h"

#include <gtest/gtest.h>

#include "codec/cp1251.h"
#include "library_state.h"
#include "message_catalogue.h"

using namespace nortak;
using namespace codec::literals;

namespace {

// The text that error 1000 + number gets when its message is used as written.
std::string errorPrefix(int number) { return std::string("Ошибка:"_w) + std::string(messageText(number)); }

class ErrorListTest : public ::testing::Test {
protected:
    // resetErrors also drops the parameters, as ParameterFillsTheUpperBound shows. The caption is
    // cleared separately.
    void SetUp() override {
        resetErrors();
        state().fieldCaption.clear();
    }
};

}  // namespace

TEST_F(ErrorListTest, FindingsAppendFourCharacterCodesInOrder) {
    addError(Kind::Error, 38);
    addError(Kind::Warning, 39);
    addError(Kind::Error, 0);
    addError(Kind::Error, 138);
    // Each code is four digits padded with zeros: warning 39 becomes 0039, and error 0 becomes
    // 1000.
    EXPECT_EQ(errorList(), "1038003910001138");
    resetErrors();
    EXPECT_EQ(errorList(), "");
}

// Positions count from 1 in steps of four characters. Position 0, negative or huge positions, a
// partial last code and non-digits give -1, while "0000" gives 0, meaning warning 0.
TEST(ErrorNumberAt, ReadsCodesByPosition) {
    struct Case {
        const char* list;
        long long position;
        int expected;
    } cases[] = {
        {"", 1, -1},         {"10380039", 1, 1038}, {"10380039", 2, 39}, {"10380039", 3, -1},
        {"10381", 2, -1},    {"10381", 1, 1038},    {"1038", 0, -1},     {"1038", -5, -1},
        {"1038", 1LL << 40, -1},                    {"10x8", 1, -1},     {"0000", 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(errorNumberAt(c.list, c.position), c.expected) << c.list << " @" << c.position;
}

TEST_F(ErrorListTest, ErrorTextWithoutParametersLeavesTheCaptionEmpty) {
    // Message 38 is "Реквизит #2 обязательно ...": two blanks stand together.
    const auto text = errorText(1038);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Ошибка:Реквизит  обязательно должен быть введен"_w);
    EXPECT_EQ(*errorText(39), "Предупреждение:Реквизит  рекомендуется к заполнению"_w);
    EXPECT_EQ(*errorText(1000), errorPrefix(0));
    EXPECT_EQ(*errorText(0), std::string("Предупреждение:"_w) + std::string(messageText(0)));
}

TEST_F(ErrorListTest, CatalogueKeepsItsTextsLetterForLetter) {
    EXPECT_EQ(messageText(16), " указано несколько записей с одинаковыми кодами вида договора"_w);
    EXPECT_EQ(messageText(23), "Неверное количество типов документов.Возможные значения 1..3"_w);
    EXPECT_EQ(messageText(55), "Реквизит #2 должет быть больше нуля"_w);
    EXPECT_EQ(messageText(8), "1-й записью файла должна быть запись типа \"ЗГЛВ\""_w);
    EXPECT_EQ(messageText(138), "Дата начала отчетного периода не может быть больше даты заполнения."_w);
}

TEST_F(ErrorListTest, FirstPlaceholderTakesSlotZeroLaterOnesSlotOne) {
    addParam("ПУ-1"_w);
    addParam("ТИПД"_w);
    const std::string expected(
        "Ошибка:Записи типа \"ПУ-1\" должны следовать сразу за записью типа \"ТИПД\""_w);
    EXPECT_EQ(*errorText(1091), expected);
    EXPECT_EQ(*errorText(1091), expected);  // the counter starts again each time
}

// There are only two slots: the first parameter fills slot 0, and each later one overwrites slot
// 1.
TEST_F(ErrorListTest, LaterParametersOverwriteSlotOne) {
    addParam("A");
    addParam("B");
    addParam("C");
    EXPECT_EQ(state().params[0], "A");
    EXPECT_EQ(state().params[1], "C");
}

TEST_F(ErrorListTest, ParameterFillsTheUpperBound) {
    addParam("200");
    EXPECT_EQ(*errorText(1024), "Ошибка:Неверное количество документов.Возможные значения 1..200"_w);
    resetErrors();
    EXPECT_EQ(*errorText(1024), "Ошибка:Неверное количество документов.Возможные значения 1.."_w);
}

// Each placeholder is replaced once, so the inserted "#2#1" and the caption "#1" stay as written.
TEST_F(ErrorListTest, InsertedTextsAreNotScannedForPlaceholders) {
    addParam("#2#1");
    state().fieldCaption = "#1";
    EXPECT_EQ(*errorText(1017), errorPrefix(17).replace(errorPrefix(17).find("#1"), 2, "#2#1"));
    EXPECT_EQ(*errorText(1038), "Ошибка:Реквизит #1 обязательно должен быть введен"_w);
}

// 138 and 1138 have a text, while 139, 999, 1139 and negative numbers have none.
TEST_F(ErrorListTest, NumbersOutsideTheCatalogueHaveNoText) {
    for (int code : {-1, 139, 999, 1139, -1000}) EXPECT_FALSE(errorText(code)) << code;
    EXPECT_TRUE(errorText(138));
    EXPECT_TRUE(errorText(1138));
}
