// The order of a table's rows: sorting by keys made once per row must give
// exactly the order of comparing the rows value by value (null first, text
// by its collation with case, Ё and the Belarusian letters, numbers by
// value, ties by storage key), on texts chosen to fall between the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "dataset/collation.h"
#include "dataset/table.h"
#include "dataset/table_file.h"
#include "test_status.h"

using namespace ambrel::dataset;
namespace fs = std::filesystem;

namespace {

std::string sortKey(std::string_view text) {
    std::string key(sortKeyLength(text.size()), '\0');
    EXPECT_EQ(writeSortKey(text, key.data()), key.data() + key.size());
    return key;
}

// Every text sorted by compareText must have rising keys: two total orders
// that agree on each neighbour are the same order.
void expectKeysFollowTheCollation(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    for (std::size_t i = 1; i < texts.size(); ++i)
        ASSERT_LT(sortKey(texts[i - 1]), sortKey(texts[i]))
            << "\"" << codec::toUtf8(texts[i - 1]) << "\" before \"" << codec::toUtf8(texts[i]) << "\"";
}

TEST(SortKeys, EveryTextOfUpToTwoBytesKeepsItsPlace) {
    std::vector<std::string> texts{""};
    for (int a = 0; a < 256; ++a) {
        texts.push_back(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b) texts.push_back({char(a), char(b)});
    }
    expectKeysFollowTheCollation(std::move(texts));
}

TEST(SortKeys, LongerTextsOfLettersThatShareWeightsKeepTheirPlace) {
    // Capitals and small letters, Е Ё, И І, У Ў, Latin look-alikes, signs.
    const std::string letters = codec::fromUtf8("ЕеЁёAaBbЖжИиІіУуЎўЯя -'0") + "\xff\x98";
    std::vector<std::string> texts{""};
    for (std::size_t from = 0, length = 0; length < 3; ++length) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (const char c : letters) texts.push_back(texts[i] + c);
        from = to;
    }
    // Texts longer than a key's first bytes, of equal weights but for a
    // few Ё, so that case far into them decides.
    std::mt19937 random(29);
    for (int i = 0; i < 3000; ++i) {
        std::string text(10 + random() % 20, ' ');
        for (char& c : text) c = letters[random() % 2 + (random() % 8 == 0 ? 2 : 0)];
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    expectKeysFollowTheCollation(std::move(texts));
}

Schema peopleSchema() {
    return {"People",
            {textColumn("CFZL", 28), textColumn("CIZL", 28), textColumn("COZL", 8), dateColumn("BORN"),
             int32Column("PAID"), floatColumn("RATE"), autoIncColumn("IPU")},
            true};
}

Value text(std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); }

// Values of each column that differ only in the details of the rules, and
// many rows drawn from them, so that rows tie on one column after another.
std::vector<std::vector<Value>> trickyRows() {
    const std::vector<Value> surnames{
        Value(), Value::text(""), text("ИВАНОВ"), text("Иванов"), text("иванов"), text("ИВАНОВА"), text("ИВАН"),
        text("ИВАН "), text(" ИВАНОВ"), text("ИВАН-ОВ"), text("ИBAHOB"), Value::text("Ivanov"), Value::text("IVANOV"),
        text("СЕМЁНОВ"), text("СЕМЕНОВ"), text("Семёнов"), text("семенов"), text("ЁЖИКОВ"), text("ЕЖИКОВ"),
        text("ЖУКОВ"), text("ІВАНОЎ"), text("ЎЗАЎ"), text("УЗАУ"), text("О'НИЛ"), Value::text("123"),
        Value::text("a"), Value::text("A"), text("я"), text("Я"), text("ААААААААААААААААААААААААААББ"),
        text("ААААААААААААААААААААААААААБб"), text("ААААААААААААААААААААААААААБ"), Value::text("\xff\x98")};
    const std::vector<Value> names{Value(), text("ИВАН"), text("Иван"), text("ИВАНН"), text("ПЁТР"), text("ПЕТР"),
                                   text("пётр")};
    const std::vector<Value> patronymics{Value(), text("ИВАНОВИЧ"), text("иванович"), text("ИВАНОВИ")};
    const std::vector<Value> born{Value(), Value::date(Date{-1000}), Value::date(Date{0}), Value::date(Date{20000})};
    const std::vector<Value> paid{Value(), Value::integer(-5), Value::integer(0), Value::integer(3),
                                  Value::integer(2147483647), Value::integer(-2147483647 - 1)};
    const std::vector<Value> rates{Value(), Value::real(-0.0), Value::real(0.0), Value::real(1.5), Value::real(-2)};
    std::mt19937 random(1);
    const auto pick = [&](const std::vector<Value>& pool) { return pool[random() % pool.size()]; };
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({pick(surnames), pick(names), pick(patronymics), pick(born), pick(paid), pick(rates), Value()});
    return rows;
}

// The order as the rows are compared one value at a time.
int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    switch (a.kind()) {
        case Value::Kind::Text: return compareText(a.asText(), b.asText());
        case Value::Kind::Real: return a.asReal() < b.asReal() ? -1 : a.asReal() > b.asReal();
        case Value::Kind::Date: return a.asDate().days < b.asDate().days ? -1 : a.asDate().days > b.asDate().days;
        default: return a.asInteger() < b.asInteger() ? -1 : a.asInteger() > b.asInteger();
    }
}

std::vector<std::int64_t> shownKeys(const Table& table) {
    std::vector<std::int64_t> keys;
    for (int i = 0; i < table.shownRowCount(); ++i) keys.push_back(table.shownRow(i).key());
    return keys;
}

std::vector<std::int64_t> keysComparedByValue(const Table& table, const std::vector<std::string>& order) {
    std::vector<RowRef> rows;
    for (int i = 0; i < table.shownRowCount(); ++i) rows.push_back(table.shownRow(i));
    std::sort(rows.begin(), rows.end(), [&](const RowRef& a, const RowRef& b) {
        for (const auto& column : order)
            if (const int c = compareValues(a.value(column), b.value(column)); c != 0) return c < 0;
        return a.key() < b.key();
    });
    std::vector<std::int64_t> keys;
    for (const auto& row : rows) keys.push_back(row.key());
    return keys;
}

class TableOrder : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("dataset-order-test-" + std::to_string(std::random_device{}()));
    fs::path file = dir / "TablePeople.cds";
    void SetUp() override {
        fs::create_directories(dir);
        const Schema schema = peopleSchema();
        std::vector<FileColumn> columns;
        for (const auto& c : schema.columns) columns.push_back({c.name, c.type, c.width});
        const auto rows = trickyRows();
        std::size_t next = 0;
        ASSERT_OK(TableFile::create(file, schema.name, columns, [&](std::int64_t& key, std::vector<Value>& values) {
            if (next == rows.size()) return false;
            values = rows[next++];
            key = std::int64_t(next);
            values.back() = Value::integer(key);
            return true;
        }));
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(TableOrder, RowsOpenAndSortAsTheyCompareValueByValue) {
    Table people(peopleSchema());
    const std::vector<std::string> questionnaires{"CFZL", "CIZL", "COZL", "IPU"};
    ASSERT_OK(people.setOrder(questionnaires));
    ASSERT_OK(people.open(file));
    ASSERT_EQ(people.shownRowCount(), 3000);
    EXPECT_EQ(shownKeys(people), keysComparedByValue(people, questionnaires));
    const std::vector<std::vector<std::string>> orders{
        {"COZL", "CIZL"}, {"CIZL"}, {"PAID", "CFZL"}, {"BORN", "CIZL", "PAID"}, {"RATE", "CFZL"}, {"IPU"}};
    for (const auto& order : orders) {
        ASSERT_OK(people.setOrder(order));
        EXPECT_EQ(shownKeys(people), keysComparedByValue(people, order)) << order.front();
    }
}

}  // namespace
