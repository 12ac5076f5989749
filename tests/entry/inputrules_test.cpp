// Input rules of the columns: typed text -> stored value or message, through
// the tables' set-text hooks, and the text utilities behind them.
#include <gmock/gmock.h>

#include "datamodule_fixture.h"
#include "input_rules/field_rules.h"
#include "input_rules/text_rules.h"

namespace datamodule_test {
namespace {

using namespace codec::literals;
using namespace ambrel::input_rules;

// One typed text and what the column then holds: a value, or a refusal
// (with its message when one is shown).
struct Case {
    // typeInto converts this text with codec::fromUtf8 before it reaches setText, so cases can be
    // written as plain UTF-8 literals.
    std::string typed;     // UTF-8
    Value stored;          // expected value, when accepted
    // typeInto reads an empty message as acceptance. Any other text means refusal: "-" is checked
    // only through isRefused, and any other message is compared exactly.
    std::string message;   // expected failure message; "-" for a silent refusal
};

// The result of makeDate is dereferenced unchecked, so only valid dates may be passed here;
// invalid ones are written as typed text in the cases.
Value day(int y, int m, int d) { return Value::date(*makeDate(y, m, d)); }
// Builds the text value a column holds, converting from UTF-8 the same way typeInto converts what
// is typed.
Value w(std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); }

// Adds typeInto on top of DataModuleTest, whose tables are reached through t and whose module can
// be reset and reopened.
class InputRulesTest : public DataModuleTest {
protected:
    // Types each case into the column of the current record of a table in
    // edit; a refused text leaves the value that was there.
    void typeInto(Table& table, const char* column, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Names the column and the typed text, so a failing expectation shows which case
            // broke.
            SCOPED_TRACE(std::string(column) + " <- \"" + c.typed + "\"");
            // Kept so that a refusal can be checked to leave the column exactly as it was.
            const Value before = table.value(column);
            const Status s = table.setText(column, codec::fromUtf8(c.typed));
            if (c.message.empty()) {
                EXPECT_TRUE(s.ok()) << s.message();
                EXPECT_EQ(table.value(column), c.stored);
            } else {
                EXPECT_FALSE(s.ok());
                // Silent refusals have no fixed message, so only their kind is checked.
                if (c.message == "-") EXPECT_TRUE(s.isRefused());
                else EXPECT_EQ(s.message(), c.message);
                EXPECT_EQ(table.value(column), before);
            }
        }
    }
};

// The expectations take 2003 as the current year: "05/06/    " gives 5 June 2003, and "29/02/    "
// is refused because 2003 has no 29 February.
TEST_F(InputRulesTest, DatesAreReadWithTheirYearCompletedWhereItWasLeftBlank) {
    Table& pu1 = t(TableId::OPU1);
    ASSERT_OK(pu1.append());
    typeInto(pu1, "DRZL",
             {{"12/03/1980", day(1980, 3, 12), ""},
              {"05/06/    ", day(2003, 6, 5), ""},  // the current year
              {"5/6/1999", day(1999, 6, 5), ""},
              {"31/02/2003", {}, "Неверная дата!"},
              {"29/02/2004", day(2004, 2, 29), ""},
              {"29/02/    ", {}, "Неверная дата!"},  // 2003 has none
              {"12/  /    ", {}, "Неверная дата!"},
              {"12/13/2003", {}, "Неверная дата!"},
              {"1a/03/2003", {}, "Неверная дата!"},
              {"12/03/203 ", {}, "Неверная дата!"},
              {"  /  /    ", {}, ""},  // cleared
              {"", {}, ""}});

    // Rows take the year of their document, or the current one when it has none.
    ASSERT_OK(t(TableId::OPU2).append());
    // With the document's GOD at 2002, blank years in its movement rows become 2002.
    ASSERT_OK(t(TableId::OPU2).setValue("GOD", Value::text("2002")));
    ASSERT_OK(t(TableId::ODvig).append());
    typeInto(t(TableId::ODvig), "DPRI", {{"05/06/    ", day(2002, 6, 5), ""}});
    typeInto(t(TableId::ODvig), "DUVOL", {{"30/11/    ", day(2002, 11, 30), ""}});
    ASSERT_OK(t(TableId::ODvig).post());
    ASSERT_OK(t(TableId::OPU2).edit());
    // Once GOD is cleared, the same blank year falls back to the current year, 2003 (see the next
    // typeInto).
    ASSERT_OK(t(TableId::OPU2).setValue("GOD", Value()));
    ASSERT_OK(t(TableId::OPU2).post());
    ASSERT_OK(t(TableId::ODvig).edit());
    typeInto(t(TableId::ODvig), "DPRI", {{"05/06/    ", day(2003, 6, 5), ""}});
    ASSERT_OK(t(TableId::ODvig).post());

    // The service rows of a ПУ-3 follow its GOD of 2001 in the same way.
    addDocument(TableId::OPU3, {{"GOD", Value::text("2001")}});
    ASSERT_OK(t(TableId::OStaj).append());
    typeInto(t(TableId::OStaj), "DNPRAB", {{"01/01/    ", day(2001, 1, 1), ""}});
    typeInto(t(TableId::OStaj), "DNKRAB", {{"31/12/    ", day(2001, 12, 31), ""}});

    // A document's own dates take the current year.
    ASSERT_OK(t(TableId::OPU3).edit());
    // DDOG gets 2003 here even though the document's GOD is 2001.
    typeInto(t(TableId::OPU3), "DDOG", {{"01/02/    ", day(2003, 2, 1), ""}});

    // The payer's hiring date belongs to no document.
    Table& osv = t(TableId::OSV);
    ASSERT_OK(osv.edit());
    // With no document year to borrow, a blank year is refused, but a full date is accepted.
    typeInto(osv, "DPRI", {{"05/06/    ", {}, "Неверная дата!"}, {"05/06/2003", day(2003, 6, 5), ""}});
}

TEST_F(InputRulesTest, YearsQuartersAndPackNumbers) {
    Table& pu2 = t(TableId::OPU2);
    ASSERT_OK(pu2.append());
    // A short year is completed into the 2000s: "7" gives 2007 and "199" gives 2199. Inner blanks
    // are dropped, so " 1 5" gives 2015, and an empty text gives the current year.
    typeInto(pu2, "GOD", {{"7", w("2007"), ""}, {"15", w("2015"), ""}, {"2004", w("2004"), ""}, {" 1 5", w("2015"), ""},
                          {"199", w("2199"), ""}, {"", w("2003"), ""}});
    // Only the leading number before " - " is kept, so a picked list entry and a bare code store
    // the same thing.
    typeInto(pu2, "PERIOD", {{"12 - I Полугодие", w("12"), ""}, {"234", w("234"), ""}, {"1 - I Квартал", w("1"), ""}});

    Table& osv = t(TableId::OSV);
    ASSERT_OK(osv.edit());
    // Both 0 and an empty text store 1, and 99999 is the largest accepted number.
    typeInto(osv, "NPACH", {{"0", Value::integer(1), ""}, {"", Value::integer(1), ""}, {"25", Value::integer(25), ""},
                            {"99999", Value::integer(99999), ""}});
    // One past the limit is refused, and the last accepted 99999 stays.
    EXPECT_FALSE(osv.setText("NPACH", "100000").ok());
    EXPECT_EQ(osv.value("NPACH"), Value::integer(99999));
}

TEST_F(InputRulesTest, NumbersGetLatinLettersUnlessPersonalNumbersAreOff) {
    Table& pu1 = t(TableId::OPU1);
    ASSERT_OK(pu1.append());
    typeInto(pu1, "CPASLNOM", {{"3120572В001РВ4", w("3120572B001PB4"), ""}, {"МВ", w("MB"), ""}});
    // Only capitals are swapped, so the lower-case "мв" is stored as typed.
    typeInto(pu1, "CSSSNZL", {{"ЕТОРАНКХСВМ", w("ETOPAHKXCBM"), ""}, {"мв", w("мв"), ""}});
    ASSERT_OK(t(TableId::OPU3).append());
    typeInto(t(TableId::OPU3), "CNZL", {{"3120572В001РВ4", w("3120572B001PB4"), ""}});
    ASSERT_OK(t(TableId::OPU3).cancel());

    // After the module is reopened with open(true), the same personal number keeps its Cyrillic В
    // and Р.
    module.reset();
    open(true);
    ASSERT_OK(t(TableId::OPU1).append());
    typeInto(t(TableId::OPU1), "CPASLNOM", {{"3120572В001РВ4", w("3120572В001РВ4"), ""}});
}

TEST_F(InputRulesTest, ARegionOfBirthNamesWhatItIs) {
    Table& pu1 = t(TableId::OPU1);
    ASSERT_OK(pu1.append());
    // A bare name gains " ОБЛАСТЬ". A text already naming область, край or республика, in any
    // case, is kept. "ОБЛ." does not count, so it gains the suffix too. In the long case, 23
    // letters plus the space leave room for only 4 letters of the suffix.
    typeInto(pu1, "CMROBL", {{"МИНСКАЯ", w("МИНСКАЯ ОБЛАСТЬ"), ""},
                             {"Витебская область", w("Витебская область"), ""},
                             {"Краснодарский край", w("Краснодарский край"), ""},
                             {"республика Саха", w("республика Саха"), ""},
                             {"ОБЛ.", w("ОБЛ. ОБЛАСТЬ"), ""},
                             {"ВЕРХНЕДВИНСКАЯ-ПОЛОЦКАЯ", w("ВЕРХНЕДВИНСКАЯ-ПОЛОЦКАЯ ОБЛА"), ""},  // cut to 28
                             {"", {}, ""}});
    // The archive and the payer keep what was typed.
    addPack();
    ASSERT_OK(t(TableId::APU1).append());
    // These tables store the bare name unchanged.
    typeInto(t(TableId::APU1), "CMROBL", {{"МИНСКАЯ", w("МИНСКАЯ"), ""}});
    ASSERT_OK(t(TableId::OSV).edit());
    typeInto(t(TableId::OSV), "CMROBL", {{"МИНСКАЯ", w("МИНСКАЯ"), ""}});
}

TEST_F(InputRulesTest, PaymentsGiveContributionsAtThePayersRateHalvesToEven) {
    addDocument(TableId::OPU3);
    Table& months = t(TableId::OVznosy);
    ASSERT_OK(months.edit());
    // The rate lives on the payer record, so each case edits and posts it before typing the
    // payment; the contribution uses the rate current at typing time.
    const auto paid = [&](const char* typed, double rate) {
        ASSERT_OK(t(TableId::OSV).edit());
        ASSERT_OK(t(TableId::OSV).setValue("PERCENT", Value::real(rate)));
        ASSERT_OK(t(TableId::OSV).post());
        ASSERT_OK(months.setText("VYPLAT", typed));
    };
    // The contribution is payment × rate / 100, with halves rounded to even. For example, 125 at 2
    // gives 2.5, which becomes 2; 175 at 2 gives 3.5, which becomes 4; 50 at 1 gives 0.5, which
    // becomes 0; -175 at 2 gives -3.5, which becomes -4. An empty payment gives 0.
    for (const auto& [typed, rate, due] : std::vector<std::tuple<const char*, double, std::int64_t>>{
             {"1000", 36, 360}, {"1001", 34.5, 345}, {"125", 2, 2}, {"175", 2, 4}, {"150", 1, 2}, {"50", 1, 0},
             {"100", 0.07, 0}, {"1000000", 0.07, 700}, {"7142857", 99.99, 7142143}, {"-175", 2, -4}, {"", 36, 0}}) {
        SCOPED_TRACE(std::string(typed) + " at " + std::to_string(rate));
        paid(typed, rate);
        EXPECT_EQ(months.value("STVZNOS"), Value::integer(due));
    }

    // Without a rate the contributions stay as they were.
    ASSERT_OK(months.setText("STVZNOS", "55"));
    ASSERT_OK(t(TableId::OSV).edit());
    ASSERT_OK(t(TableId::OSV).setValue("PERCENT", Value()));
    ASSERT_OK(t(TableId::OSV).post());
    ASSERT_OK(months.setText("VYPLAT", "1000"));
    EXPECT_EQ(months.value("STVZNOS"), Value::integer(55));

    // Benefits and contributions themselves recalculate nothing.
    ASSERT_OK(t(TableId::OSV).edit());
    ASSERT_OK(t(TableId::OSV).setValue("PERCENT", Value::real(36)));
    ASSERT_OK(t(TableId::OSV).post());
    // Typing a benefit does not recompute the contribution, even with a rate of 36 set.
    ASSERT_OK(months.setText("BOLNICH", "1000"));
    EXPECT_EQ(months.value("STVZNOS"), Value::integer(55));

    // Eleven digits are refused silently. For the ten-digit payment, 1234567890 × 36 / 100 =
    // 444444440.4, which becomes 444444440.
    typeInto(months, "VYPLAT", {{"12345678901", {}, "-"}, {"1234567890", Value::integer(1234567890), ""}});
    EXPECT_EQ(months.value("STVZNOS"), Value::integer(444444440));
    // Ten nines fit the typed length but exceed the field, so the refusal names the field by its
    // label.
    typeInto(months, "BOLNICH", {{"12345678901", {}, "-"}, {"9999999999", {}, "Значение 9999999999 слишком велико для поля «Пособий по врем. нетрудоспособности»."}});
    // Non-digits are refused, and the earlier payment stays.
    EXPECT_FALSE(months.setText("VYPLAT", "12a").ok());
    EXPECT_EQ(months.value("VYPLAT"), Value::integer(1234567890));
}

TEST_F(InputRulesTest, TheArchivesPaymentsRecalculateToo) {
    ASSERT_OK(t(TableId::OSV).edit());
    ASSERT_OK(t(TableId::OSV).setValue("PERCENT", Value::real(36)));
    ASSERT_OK(t(TableId::OSV).post());
    addPack();
    addDocument(TableId::APU3);
    Table& months = t(TableId::AVznosy);
    ASSERT_OK(months.edit());
    // At 36%, 1000 gives 360, the same rule as in the working set.
    ASSERT_OK(months.setText("VYPLAT", "1000"));
    EXPECT_EQ(months.value("STVZNOS"), Value::integer(360));
    // A contribution typed directly is kept as typed.
    ASSERT_OK(months.setText("STVZNOS", "1"));
    EXPECT_EQ(months.value("STVZNOS"), Value::integer(1));
}

TEST_F(InputRulesTest, TheTypeTypedIsTheTypeOfTheNextNewDocumentOfItsForm) {
    ASSERT_OK(t(TableId::OPU2).append());
    ASSERT_OK(t(TableId::OPU2).setText("CTIPF", "И"_w));
    EXPECT_EQ(t(TableId::OPU2).text("CTIPF"), "И"_w);
    ASSERT_OK(t(TableId::OPU2).post());
    ASSERT_OK(t(TableId::OPU2).append());
    // The next new ПУ-2 starts with the type typed last.
    EXPECT_EQ(t(TableId::OPU2).text("CTIPF"), "И"_w);
    ASSERT_OK(t(TableId::OPU2).cancel());

    ASSERT_OK(t(TableId::OPU1).append());
    // A full list entry stores only its code "И" and records the pick for ПУ-1.
    ASSERT_OK(t(TableId::OPU1).setText("CTIPF", "И - Изменение "_w));
    ASSERT_OK(t(TableId::OPU1).post());
    EXPECT_EQ(module->typePicks()[Form::PU1], 1);
    ASSERT_OK(t(TableId::OPU1).append());
    EXPECT_EQ(t(TableId::OPU1).text("CTIPF"), "И"_w);
    // A text in no entry stores itself and leaves the choice.
    ASSERT_OK(t(TableId::OPU1).setText("CTIPF", "Z"));
    EXPECT_EQ(t(TableId::OPU1).text("CTIPF"), "Z");
    EXPECT_EQ(module->typePicks()[Form::PU1], 1);

    ASSERT_OK(t(TableId::OPU3).append());
    ASSERT_OK(t(TableId::OPU3).setText("CTIPF", "П"_w));
    EXPECT_EQ(module->typePicks()[Form::PU3], 3);
    EXPECT_EQ(module->typePicks()[Form::PU2], 0);
}

TEST(TextRules, UpperCaseCoversLatinAndRussianLettersOnly) {
    EXPECT_EQ(upperCaseRus("abz ёжя, Ўў Іі 1-2"_w), "ABZ ЁЖЯ, Ўў Іі 1-2"_w);
    EXPECT_EQ(upperCaseRus("ABC АБВ"_w), "ABC АБВ"_w);
    // Every byte value is checked: only a–z, bytes from 0xE0 up and 0xB8 change, and all other
    // bytes map to themselves.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const char up = upCaseRus(ch);
        if ((c >= 'a' && c <= 'z') || c >= 0xE0 || c == 0xB8) EXPECT_NE(up, ch) << c;
        else EXPECT_EQ(up, ch) << c;
    }
}

TEST(TextRules, OnlyTheElevenCyrillicCapitalsHaveLatinLookAlikes) {
    EXPECT_EQ(latinLookAlike("ЕТОРАНКХСВМ"_w), "ETOPAHKXCBM");
    // Lower-case letters and Cyrillic capitals without a look-alike are kept, so only НКХ change
    // here.
    EXPECT_EQ(latinLookAlike("етораНКХ БГД 12"_w), "етораHKX БГД 12"_w);
    EXPECT_EQ(latinLookAlike(""), "");
}

TEST(FieldRules, ContributionsAreExactOnTheRateAsWritten) {
    // Rates that binary floating point cannot hold exactly.
    EXPECT_EQ(contribution(1000000, 0.1), 1000);
    // 250 × 0.2 / 100 is exactly 0.5 at the written rate, so it rounds to even, giving 0.
    EXPECT_EQ(contribution(250, 0.2), 0);       // 0.5 goes to 0
    EXPECT_EQ(contribution(750, 0.2), 2);       // 1.5 goes to 2
    EXPECT_EQ(contribution(1150, 1.1), 13);     // 12.65
    // 2147483647 × 0.9999 = 2147268898.6353, which rounds to 2147268899.
    EXPECT_EQ(contribution(2147483647, 99.99), 2147268899);  // ...898.6353
    EXPECT_EQ(contribution(5, 0), 0);
    // A vanishing rate yields 0, not a failure.
    EXPECT_EQ(contribution(12, 1e-300), 0);
    // A rate that is not a number, or that is infinite, gives no result.
    EXPECT_FALSE(contribution(1, std::nan("")));
    EXPECT_FALSE(contribution(1, HUGE_VAL));
}

}  // namespace
}  // namespace datamodule_test
