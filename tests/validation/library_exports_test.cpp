// The library as the programs see it: the shared library through its
// public header.
#include "nortak.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "codec/cp1251.h"

using namespace codec::literals;

namespace {

// One export with its name for failure messages; call adapts each of the differing signatures to
// one text and one number, so a single loop can drive them all.
struct FieldCheck {
    const char* name;
    const char* (*call)(const char* text, int number);
};

// Every field check, with each text argument given one text and each
// number or flag one number.
const FieldCheck kFieldChecks[] = {
    {"Check_00_RegNom", [](const char* t, [[maybe_unused]] int n) { return Check_00_RegNom(t, t); }},
    {"Check_00_Tel", [](const char* t, [[maybe_unused]] int n) { return Check_00_Tel(t); }},
    {"Check_00_DDOC", [](const char* t, [[maybe_unused]] int n) { return Check_00_DDOC(t); }},
    {"Check_00_KVRT", [](const char* t, [[maybe_unused]] int n) { return Check_00_KVRT(t, t, t); }},
    {"Check_00_YEAR", [](const char* t, [[maybe_unused]] int n) { return Check_00_YEAR(t, t); }},
    {"CheckP_01_UNN", [](const char* t, [[maybe_unused]] int n) { return CheckP_01_UNN(t); }},
    {"CheckP_03_N", [](const char* t, [[maybe_unused]] int n) { return CheckP_03_N(t); }},
    {"CheckA_01_TYP", [](const char* t, [[maybe_unused]] int n) { return CheckA_01_TYP(t); }},
    {"CheckA_02_FIO", [](const char* t, [[maybe_unused]] int n) { return CheckA_02_FIO(t, t, n, n); }},
    {"CheckA_05_POL", [](const char* t, [[maybe_unused]] int n) { return CheckA_05_POL(t, t, t); }},
    {"CheckA_06_GR", [](const char* t, [[maybe_unused]] int n) { return CheckA_06_GR(t, t, t); }},
    {"CheckA_07_DR", [](const char* t, [[maybe_unused]] int n) { return CheckA_07_DR(t, t, t, t); }},
    {"CheckA_08_GOR", [](const char* t, [[maybe_unused]] int n) { return CheckA_08_GOR(t, t, t); }},
    {"CheckA_09_RAY", [](const char* t, [[maybe_unused]] int n) { return CheckA_09_RAY(t); }},
    {"CheckA_10_OBL", [](const char* t, [[maybe_unused]] int n) { return CheckA_10_OBL(t); }},
    {"CheckA_11_STRN", [](const char* t, [[maybe_unused]] int n) { return CheckA_11_STRN(t, t, t, t); }},
    {"CheckA_12_PSER", [](const char* t, [[maybe_unused]] int n) { return CheckA_12_PSER(t, t, t, t, t); }},
    {"CheckA_13_PNOM", [](const char* t, [[maybe_unused]] int n) { return CheckA_13_PNOM(t, t, t, t); }},
    {"CheckA_14_PDV", [](const char* t, [[maybe_unused]] int n) { return CheckA_14_PDV(t, t, t, t, t); }},
    {"CheckA_15_PKV", [](const char* t, [[maybe_unused]] int n) { return CheckA_15_PKV(t, t, t); }},
    {"CheckA_16_PLN", [](const char* t, [[maybe_unused]] int n) { return CheckA_16_PLN(t, t, t, t, t, t); }},
    {"CheckA_17_IND", [](const char* t, [[maybe_unused]] int n) { return CheckA_17_IND(t, t, t); }},
    {"CheckA_18_ADDR", [](const char* t, [[maybe_unused]] int n) { return CheckA_18_ADDR(t, t, t); }},
    {"CheckA_22_SNom", [](const char* t, [[maybe_unused]] int n) { return CheckA_22_SNom(t, t, t, t, t); }},
    {"CheckA_23_FIO", [](const char* t, [[maybe_unused]] int n) { return CheckA_23_FIO(t, t, n); }},
    {"CheckA_26_DR", [](const char* t, [[maybe_unused]] int n) { return CheckA_26_DR(t, t, t); }},
    {"CheckC_01_TYP", [](const char* t, [[maybe_unused]] int n) { return CheckC_01_TYP(t); }},
    {"CheckC_02_DNP", [](const char* t, [[maybe_unused]] int n) { return CheckC_02_DNP(t, t, t, t); }},
    {"CheckC_03_DKP", [](const char* t, [[maybe_unused]] int n) { return CheckC_03_DKP(t, t, t); }},
    {"CheckC_04_KOL", [](const char* t, [[maybe_unused]] int n) { return CheckC_04_KOL(t, t, n); }},
    {"CheckD_01_FIO", [](const char* t, [[maybe_unused]] int n) { return CheckD_01_FIO(t, n); }},
    {"CheckD_04_SN", [](const char* t, [[maybe_unused]] int n) { return CheckD_04_SN(t, n); }},
    {"CheckD_05_DPR", [](const char* t, [[maybe_unused]] int n) { return CheckD_05_DPR(t, t, t, t, t, t); }},
    {"CheckD_06_KODP", [](const char* t, [[maybe_unused]] int n) { return CheckD_06_KODP(t, t, t); }},
    {"CheckD_07_DUV", [](const char* t, [[maybe_unused]] int n) { return CheckD_07_DUV(t, t, t, t); }},
    {"CheckD_08_KODU", [](const char* t, [[maybe_unused]] int n) { return CheckD_08_KODU(t, t, t, t); }},
    {"CheckD_09_PRU", [](const char* t, [[maybe_unused]] int n) { return CheckD_09_PRU(t, t); }},
    {"CheckI_01_TYP", [](const char* t, [[maybe_unused]] int n) { return CheckI_01_TYP(t); }},
    {"CheckI_07_KZL", [](const char* t, [[maybe_unused]] int n) { return CheckI_07_KZL(t, t); }},
    {"CheckI_08_NoD", [](const char* t, [[maybe_unused]] int n) { return CheckI_08_NoD(t, t); }},
    {"CheckI_09_DD", [](const char* t, [[maybe_unused]] int n) { return CheckI_09_DD(t, t); }},
    {"CheckI_10_DNP", [](const char* t, [[maybe_unused]] int n) { return CheckI_10_DNP(t, t); }},
    {"CheckI_11_DKP", [](const char* t, [[maybe_unused]] int n) { return CheckI_11_DKP(t, t); }},
    {"CheckI_12_VYP", [](const char* t, [[maybe_unused]] int n) { return CheckI_12_VYP(t, n); }},
    {"CheckI_13_POS", [](const char* t, [[maybe_unused]] int n) { return CheckI_13_POS(t, n); }},
    {"CheckI_14_SVZ", [](const char* t, [[maybe_unused]] int n) { return CheckI_14_SVZ(t, n); }},
    {"CheckI_15_KN", [](const char* t, [[maybe_unused]] int n) { return CheckI_15_KN(t, n); }},
    {"CheckI_16_KS", [](const char* t, [[maybe_unused]] int n) { return CheckI_16_KS(t, n); }},
    {"CheckN_01_M", [](const char* t, [[maybe_unused]] int n) { return CheckN_01_M(t, t, t, t, t, n); }},
    {"CheckN_02_VP", [](const char* t, [[maybe_unused]] int n) { return CheckN_02_VP(t, t, t, t); }},
    {"CheckN_03_BL", [](const char* t, [[maybe_unused]] int n) { return CheckN_03_BL(t); }},
    {"CheckN_04_VZ", [](const char* t, [[maybe_unused]] int n) { return CheckN_04_VZ(t, t); }},
    {"CheckS_01_DNP", [](const char* t, [[maybe_unused]] int n) { return CheckS_01_DNP(t, t, t, t, t); }},
    {"CheckS_02_DKP", [](const char* t, [[maybe_unused]] int n) { return CheckS_02_DKP(t, t, t, t); }},
    {"CheckS_03_OKPD", [](const char* t, [[maybe_unused]] int n) { return CheckS_03_OKPD(t, t); }},
    {"CheckS_04_VD", [](const char* t, [[maybe_unused]] int n) { return CheckS_04_VD(t, t, t); }},
    {"CheckS_05_PKZ", [](const char* t, [[maybe_unused]] int n) { return CheckS_05_PKZ(t, t); }},
    {"CheckS_06_RN", [](const char* t, [[maybe_unused]] int n) { return CheckS_06_RN(t, t, t); }},
};

// Edge inputs for every text argument: empty and blank strings, a number too long for any integer,
// impossible and extreme dates, very long strings, every byte value, CP1251 words and bare
// separators.
std::vector<std::string> junkTexts() {
    std::string allBytes;
    // The loop starts at 1 because a zero byte would end the C string that the exports receive
    // through c_str.
    for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
    return {"", " ", "  ", "0", "-1", "99999999999999999999999", "00/00/0000", "31/12/9999", "29/02/1900",
            "01/01/1000", "00000000000000", "3150475A001PB8", std::string(100000, 'A'), std::string(5000, ' '),
            allBytes, std::string("ДОГОВОР"_w), std::string("Х"_w), "1/", "//", "1/1/", "#1#2"};
}

}  // namespace

// Positions count four-character groups from 1, and a group's leading zeros drop, so "10380039"
// yields 1038 and then 39. Each of these gives -1: an incomplete group, a letter inside a group, a
// null or empty list, and any position outside the list, including 0 and both int limits.
TEST(ErrorListExports, GetErrNoWalksAList) {
    EXPECT_EQ(GetErrNo("", 1), -1);
    EXPECT_EQ(GetErrNo(nullptr, 1), -1);
    EXPECT_EQ(GetErrNo("10380039", 1), 1038);
    EXPECT_EQ(GetErrNo("10380039", 2), 39);
    EXPECT_EQ(GetErrNo("10380039", 3), -1);
    EXPECT_EQ(GetErrNo("10381", 2), -1);
    EXPECT_EQ(GetErrNo("10380039", 0), -1);
    EXPECT_EQ(GetErrNo("10380039", INT_MIN), -1);
    EXPECT_EQ(GetErrNo("10380039", INT_MAX), -1);
    EXPECT_EQ(GetErrNo("1O38", 1), -1);
}

// A code and the one 1000 above it share a text and differ only in the prefix, as 0 and 1000 show.
// Codes from 1000 up take the error prefix, lower ones the warning prefix. The double space in the
// first two texts is where an empty placeholder was filled. Negative codes and codes such as 139,
// 999 and 1139 give an empty string.
TEST(ErrorListExports, GetErrorStrPrefixesAndFillsPlaceholders) {
    EXPECT_STREQ(GetErrorStr(1038), "Ошибка:Реквизит  обязательно должен быть введен"_w.data());
    EXPECT_STREQ(GetErrorStr(39), "Предупреждение:Реквизит  рекомендуется к заполнению"_w.data());
    EXPECT_STREQ(GetErrorStr(1000), "Ошибка:Неверный УНН предприятия"_w.data());
    EXPECT_STREQ(GetErrorStr(0), "Предупреждение:Неверный УНН предприятия"_w.data());
    for (int code : {-1, 139, 999, 1139, INT_MIN, INT_MAX}) EXPECT_STREQ(GetErrorStr(code), "") << code;
}

// Each call returns the flag left by the call before, starting from 0. The 0x101 call stores 1,
// which the last call then returns.
TEST(ModeExports, SetModeNotLNReturnsTheNewFlag) {
    EXPECT_EQ(SetModeNotLN(1), 0);
    EXPECT_EQ(SetModeNotLN(0), 1);
    EXPECT_EQ(SetModeNotLN(0x101), 0);  // only the low byte counts
    EXPECT_EQ(SetModeNotLN(0), 1);
}

// Coding keeps the length and changes the text, and decoding restores it. A character CodeLn does
// not code, such as 'a', comes out as a dash, and null gives an empty string.
TEST(CodingExports, RoundTripThroughTheLibrary) {
    const std::string plain = "3150475A001PB8";
    const std::string coded = CodeLn(plain.c_str());
    EXPECT_EQ(coded.size(), plain.size());
    EXPECT_NE(coded, plain);
    EXPECT_STREQ(DecodeLn(coded.c_str()), plain.c_str());
    EXPECT_STREQ(CodeLn("a"), "-");
    EXPECT_STREQ(CodeLn(nullptr), "");
    EXPECT_STREQ(DecodeLn(""), "");
}

// No text or number, however odd, makes a field check fail or return
// anything but a well-formed list of catalogue codes.
TEST(FieldCheckExports, JunkNeverBreaksAnExport) {
    // Every check runs in both modes with every text and every number, then once with a null text.
    // Each result must be non-null, a multiple of four characters long, and made only of codes
    // GetErrorStr knows.
    const auto texts = junkTexts();
    // 255 and 256 sit on either side of the low byte, which the other tests show the mode and some
    // flag arguments read alone.
    const int numbers[] = {INT_MIN, -1, 0, 1, 2, 3, 255, 256, INT_MAX};
    for (int mode : {0, 1}) {
        SetModeNotLN(mode);
        for (const auto& check : kFieldChecks) {
            for (const auto& text : texts)
                for (int number : numbers) {
                    const char* list = check.call(text.c_str(), number);
                    ASSERT_NE(list, nullptr) << check.name;
                    const std::size_t length = std::strlen(list);
                    // The length is checked first because the loop below reads only whole groups
                    // and would miss a trailing partial one.
                    ASSERT_EQ(length % 4, 0u) << check.name;
                    for (int position = 1; position <= static_cast<int>(length / 4); ++position)
                        ASSERT_STRNE(GetErrorStr(GetErrNo(list, position)), "") << check.name;
                }
            ASSERT_NE(check.call(nullptr, 0), nullptr) << check.name;
        }
    }
    // The mode is library-wide, so it goes back to 0 for the tests that follow.
    SetModeNotLN(0);
}
