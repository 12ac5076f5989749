// The quick search and the query without their window: the condition each
// kind of column takes from a typed value, refusals for what is no number
// or no day, and the filters on the views with the panel's lines, cleared
// all together and never in place of a filter the searches did not set.
#include <gmock/gmock.h>

#include "datamodule_fixture.h"
#include "search/search_conditions.h"
#include "search/search_filters.h"

namespace search_test {
namespace {

using namespace datamodule_test;
using namespace ambrel::search;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

Value text(std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); }

TEST(SearchConditions, EachKindOfColumnTakesItsOwnCondition) {
    const ColumnDef surname = textColumn("CFZL", 28, "Фамилия");
    const ColumnDef pay = int32Column("VYPLAT", "Выплат");
    const ColumnDef filled = dateColumn("DDOC", "Дата заполнения");
    const Date day = *makeDate(2003, 3, 15);
    struct Case {
        const ColumnDef& column;
        const char* typed;
        std::optional<Condition> condition;
        std::string refusal;
    };
    const Case cases[] = {
        {surname, "ИВ", Condition{"CFZL", Op::StartsWith, text("ИВ")}, ""},
        {surname, "О'КОННОР", Condition{"CFZL", Op::StartsWith, text("О'КОННОР")}, ""},
        {surname, "A' OR '1'='1", Condition{"CFZL", Op::StartsWith, text("A' OR '1'='1")}, ""},
        {pay, "1500", Condition{"VYPLAT", Op::Equal, Value::text("1500")}, ""},
        {pay, "15A", std::nullopt, "«15A» не является целым числом (поле «Выплат»)."},
        {pay, "-1", std::nullopt, "«-1» не является целым числом (поле «Выплат»)."},
        {filled, "15.03.2003", Condition{"DDOC", Op::Equal, Value::date(day)}, ""},
        {filled, "15/03/2003", Condition{"DDOC", Op::Equal, Value::date(day)}, ""},
        {filled, "15.03/2003", Condition{"DDOC", Op::Equal, Value::date(day)}, ""},
        {filled, "15.03.200", std::nullopt, ""},    // still being typed
        {filled, "15.03.20031", std::nullopt, ""},  // too long to be a day
        {filled, "31.02.2003", std::nullopt, ""},  // whole, but no day
        {filled, "15-03-2003", std::nullopt, ""},
        {floatColumn("PERCENT"), "36", std::nullopt, ""},
        {autoIncColumn("IPU"), "1", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ColumnCondition made = makeCondition(c.column, c.typed);
        ASSERT_EQ(made.condition.has_value(), c.condition.has_value());
        if (c.condition) {
            EXPECT_EQ(made.condition->column, c.condition->column);
            EXPECT_EQ(made.condition->op, c.condition->op);
            EXPECT_EQ(made.condition->operand, c.condition->operand);
        }
        EXPECT_EQ(made.refusal, c.refusal);
    }
}

TEST(SearchConditions, TheQuickSearchLetsThroughOnlyWhatTheColumnCanHold) {
    for (const char32_t c : {U'0', U'9'}) {
        EXPECT_TRUE(acceptsCharacter(ValueKind::Integer, c));
        EXPECT_TRUE(acceptsCharacter(ValueKind::Date, c));
    }
    for (const char32_t c : {U'.', U'/'}) {
        EXPECT_FALSE(acceptsCharacter(ValueKind::Integer, c));
        EXPECT_TRUE(acceptsCharacter(ValueKind::Date, c));
    }
    for (const char32_t c : {U'A', U'Ж', U'-', U' ', U'\''}) {
        EXPECT_FALSE(acceptsCharacter(ValueKind::Integer, c));
        EXPECT_FALSE(acceptsCharacter(ValueKind::Date, c));
        EXPECT_TRUE(acceptsCharacter(ValueKind::Text, c));
    }
    EXPECT_EQ(valueKind(ColumnType::Int16), ValueKind::Integer);
    EXPECT_EQ(valueKind(ColumnType::DateTime), ValueKind::Date);
    EXPECT_EQ(valueKind(ColumnType::AutoInc), ValueKind::None);
}

class SearchFiltersTest : public DataModuleTest {
protected:
    SearchFilters searches;

    void person(const char* surname, const char* name, Date born) {
        addDocument(TableId::OPU1, {{"CFZL", text(surname)}, {"CIZL", text(name)}, {"DRZL", Value::date(born)}});
    }
    // The surnames the table shows, in its order.
    static std::vector<std::string> shown(const Table& t, const char* column = "CFZL") {
        std::vector<std::string> out;
        for (int row = 0; row < t.recordCount(); ++row) out.push_back(codec::toUtf8(t.shownRow(row).text(column)));
        return out;
    }
    int col(const Table& t, const char* name) const { return t.columnIndex(name); }
};

TEST_F(SearchFiltersTest, TheQuickSearchFiltersByTheColumnAndDescribesItInOneLine) {
    Table& pu1 = t(TableId::OPU1);
    person("ИВАНОВ", "ИВАН", *makeDate(1970, 1, 2));
    person("ИВАШКО", "ПЁТР", *makeDate(1980, 5, 6));
    person("О'КОННОР", "ШОН", *makeDate(1970, 1, 2));
    person("ПЕТРОВ", "ИВАН", *makeDate(1990, 7, 8));

    SearchFilters::Outcome out = searches.quickSearch(pu1, col(pu1, "CFZL"), "ИВ");
    ASSERT_OK(out.status);
    EXPECT_THAT(out.lines, ElementsAre("Фамилия = ИВ"));
    EXPECT_THAT(shown(pu1), ElementsAre("ИВАНОВ", "ИВАШКО"));

    out = searches.quickSearch(pu1, col(pu1, "CFZL"), "О'КОННОР");
    EXPECT_THAT(shown(pu1), ElementsAre("О'КОННОР"));
    EXPECT_THAT(out.lines, ElementsAre("Фамилия = О'КОННОР"));

    for (const char* born : {"02.01.1970", "02/01/1970"}) {
        out = searches.quickSearch(pu1, col(pu1, "DRZL"), born);
        EXPECT_THAT(shown(pu1), ElementsAre("ИВАНОВ", "О'КОННОР")) << born;
        EXPECT_THAT(out.lines, ElementsAre(std::string("Дата рождения = ") + born));
    }
    // A day being typed shows every row, with its line.
    out = searches.quickSearch(pu1, col(pu1, "DRZL"), "02.01.19");
    EXPECT_EQ(pu1.recordCount(), 4);
    EXPECT_THAT(out.lines, ElementsAre("Дата рождения = 02.01.19"));
    // A whole date that is no day sets no condition: every row, with its line.
    ASSERT_OK(searches.quickSearch(pu1, col(pu1, "CFZL"), "ПЕ").status);
    out = searches.quickSearch(pu1, col(pu1, "DRZL"), "30.02.1970");
    ASSERT_OK(out.status);
    EXPECT_THAT(out.lines, ElementsAre("Дата рождения = 30.02.1970"));
    EXPECT_EQ(pu1.recordCount(), 4);

    out = searches.quickSearch(pu1, col(pu1, "CFZL"), "");
    ASSERT_OK(out.status);
    EXPECT_THAT(out.lines, IsEmpty());
    EXPECT_EQ(pu1.recordCount(), 4);
    EXPECT_FALSE(pu1.filtered());
}

TEST_F(SearchFiltersTest, AQueryJoinsItsColumnsAndAnEmptyOneRemovesTheFilter) {
    Table& pu1 = t(TableId::OPU1);
    person("ИВАНОВ", "ИВАН", *makeDate(1970, 1, 2));
    person("ИВАНОВ", "ПЁТР", *makeDate(1980, 5, 6));
    person("ПЕТРОВ", "ИВАН", *makeDate(1970, 1, 2));

    SearchFilters::Outcome out =
        searches.query(pu1, {{col(pu1, "CFZL"), "иванов"}, {col(pu1, "CIZL"), ""}, {col(pu1, "DRZL"), "02/01/1970"}});
    ASSERT_OK(out.status);
    EXPECT_THAT(out.lines, ElementsAre("Фамилия = ИВАНОВ", "Дата рождения = 02/01/1970"));
    EXPECT_THAT(shown(pu1, "CIZL"), ElementsAre("ИВАН"));

    // A value that is no number is refused and the filter stays.
    Table& months = t(TableId::OVznosy);
    const Filter period = months.filter();
    out = searches.query(pu1, {{col(pu1, "CFZL"), "П"}, {col(pu1, "DRZL"), "1970"}});
    ASSERT_OK(out.status);  // a day still being typed sets nothing
    EXPECT_THAT(shown(pu1), ElementsAre("ПЕТРОВ"));
    out = searches.query(pu1, {{col(pu1, "CIZL"), "ИВАН"}, {col(pu1, "DRZL"), "31/02/1970"}});
    ASSERT_OK(out.status);  // nor does a whole date that is no day; its line is still listed
    EXPECT_THAT(out.lines, ElementsAre("Имя = ИВАН", "Дата рождения = 31/02/1970"));
    EXPECT_THAT(shown(pu1), ElementsAre("ИВАНОВ", "ПЕТРОВ"));
    out = searches.query(months, {{col(months, "VYPLAT"), "МНОГО"}});
    EXPECT_TRUE(out.status.isFailed());
    EXPECT_EQ(months.filter().conditions.size(), period.conditions.size());

    out = searches.query(pu1, {{col(pu1, "CFZL"), ""}});
    ASSERT_OK(out.status);
    EXPECT_THAT(out.lines, IsEmpty());
    EXPECT_EQ(pu1.recordCount(), 3);
}

TEST_F(SearchFiltersTest, ClearingRemovesEverySearchFilterAndNoOtherFilter) {
    Table& pu1 = t(TableId::OPU1);
    Table& pu3 = t(TableId::OPU3);
    Table& months = t(TableId::OVznosy);
    person("ИВАНОВ", "ИВАН", *makeDate(1970, 1, 2));
    person("ПЕТРОВ", "ИВАН", *makeDate(1970, 1, 2));
    addDocument(TableId::OPU3, {{"CFZL", text("СИДОРОВ")}, {"PERIOD", text("1")}});
    addDocument(TableId::OPU3, {{"CFZL", text("КУЗНЕЦОВ")}, {"PERIOD", text("1")}});
    ASSERT_EQ(months.recordCount(), 3);  // the first quarter's months of the current ПУ-3

    ASSERT_OK(searches.quickSearch(pu1, col(pu1, "CFZL"), "ИВ").status);
    ASSERT_OK(searches.query(pu3, {{col(pu3, "CFZL"), "К"}}).status);
    EXPECT_EQ(pu1.recordCount(), 1);
    EXPECT_EQ(pu3.recordCount(), 1);
    ASSERT_OK(searches.clear());
    EXPECT_EQ(pu1.recordCount(), 2);
    EXPECT_EQ(pu3.recordCount(), 2);
    EXPECT_TRUE(months.filtered());
    EXPECT_EQ(months.recordCount(), 3);
}

TEST_F(SearchFiltersTest, ANumberColumnMatchesTheWholeNumber) {
    Table pays(Schema{"PAYS", {textColumn("NAME", 10), int32Column("VYPLAT", "Выплат")}});
    pays.openInMemory();
    for (const auto& [name, pay] : std::vector<std::pair<const char*, int>>{{"A", 150}, {"B", 1500}, {"C", 15}}) {
        ASSERT_OK(pays.append());
        ASSERT_OK(pays.setValue("NAME", Value::text(name)));
        ASSERT_OK(pays.setValue("VYPLAT", Value::integer(pay)));
        ASSERT_OK(pays.post());
    }
    SearchFilters::Outcome out = searches.quickSearch(pays, 1, "150");
    ASSERT_OK(out.status);
    EXPECT_THAT(shown(pays, "NAME"), ElementsAre("A"));
    EXPECT_THAT(out.lines, ElementsAre("Выплат = 150"));
    out = searches.quickSearch(pays, 1, "99999999999");
    EXPECT_EQ(out.status.message(), "Значение 99999999999 слишком велико для поля «Выплат».");
    EXPECT_THAT(shown(pays, "NAME"), ElementsAre("A"));
}

}  // namespace
}  // namespace search_test
