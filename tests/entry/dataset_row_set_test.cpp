// The rows of a table alone: their order with ties by storage key, the view
// under filter and link, the narrowing of a search to a run of rows, rows
// changed and removed in place, and the sums over the view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "dataset/row_set.h"
#include "test_status.h"

using namespace ambrel::dataset;
using namespace codec::literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Document, surname, amount, and the automatic number.
Schema rowsSchema() {
    return {"Rows", {int32Column("DOC"), textColumn("NAME", 10), floatColumn("SUM"), autoIncColumn("IPU")}};
}

std::vector<Value> record(std::int64_t doc, std::string_view name, std::optional<double> sum = {}) {
    return {Value::integer(doc), Value::text(name), sum ? Value::real(*sum) : Value(), Value()};
}

class RowSetTest : public ::testing::Test {
protected:
    Schema schema = rowsSchema();
    RowSet rows{schema};

    Slot add(std::int64_t key, std::int64_t doc, std::string_view name, std::optional<double> sum = {}) {
        auto values = record(doc, name, sum);
        values[3] = Value::integer(key);
        return rows.put(kNoSlot, key, values);
    }
    std::vector<std::int64_t> keys(const std::vector<Slot>& slots) const {
        std::vector<std::int64_t> out;
        for (Slot s : slots) out.push_back(rows.store().key(s));
        return out;
    }
    std::vector<std::int64_t> keys(std::span<const Slot> slots) const {
        return keys(std::vector<Slot>(slots.begin(), slots.end()));
    }
    void orderBy(const std::vector<std::string>& columns) {
        std::vector<int> order;
        ASSERT_OK(rows.resolveOrder(columns, order));
        rows.setOrder(order);
        rows.arrange();
    }
    RowSet::Conditions compiled(const Filter& filter) {
        RowSet::Conditions out;
        EXPECT_OK(rows.compile(filter, out));
        return out;
    }
};

TEST_F(RowSetTest, RowsKeepTheOrderOfTheirColumnsWithTiesByKeyAsTheyChange) {
    add(5, 2, "Петров"_w);
    add(3, 1, "Сидоров"_w);
    add(9, 1, "Андреев"_w);
    add(4, 2, "Петров"_w);
    orderBy({"DOC"});
    EXPECT_THAT(keys(rows.view()), ElementsAre(3, 9, 4, 5));
    orderBy({"NAME"});
    EXPECT_THAT(keys(rows.view()), ElementsAre(9, 4, 5, 3));

    // A changed row moves to its new place; one whose order columns kept
    // their values stays.
    const Slot andreev = rows.slotOfKey(9);
    rows.put(andreev, 9, record(1, "Яковлев"_w));
    EXPECT_THAT(keys(rows.view()), ElementsAre(4, 5, 3, 9));
    rows.put(rows.slotOfKey(4), 4, record(7, "Петров"_w, 10));
    EXPECT_THAT(keys(rows.view()), ElementsAre(4, 5, 3, 9));
    EXPECT_EQ(rows.store().get(rows.slotOfKey(4), 0), Value::integer(7));
    EXPECT_EQ(rows.viewIndexOf(andreev), 3);
}

TEST_F(RowSetTest, TheViewHoldsTheRowsThatPassTheFilterAndTheLink) {
    for (std::int64_t key = 1; key <= 6; ++key) add(key, key % 3, key % 2 ? "Нечётный"_w : "Чётный"_w);
    orderBy({"DOC"});
    rows.setFilter(whereEqual("NAME", Value::text("Чётный"_w)), compiled(whereEqual("NAME", Value::text("Чётный"_w))));
    EXPECT_EQ(rows.view().size(), 6u) << "a filter that is off shows every row";
    rows.setFiltered(true);
    rows.rebuildView();
    EXPECT_THAT(keys(rows.view()), ElementsAre(6, 4, 2));

    rows.setLink(0);
    rows.rebuildView();
    EXPECT_THAT(rows.view(), IsEmpty()) << "a link without a master's value shows nothing";
    rows.setLinkValue(Value::integer(1));
    rows.rebuildView();
    EXPECT_THAT(keys(rows.view()), ElementsAre(4));

    // A row changed into the view joins it, one changed out of it leaves.
    rows.put(rows.slotOfKey(1), 1, record(1, "Чётный"_w));
    EXPECT_THAT(keys(rows.view()), ElementsAre(1, 4));
    rows.put(rows.slotOfKey(4), 4, record(1, "Нечётный"_w));
    EXPECT_THAT(keys(rows.view()), ElementsAre(1));
    rows.put(kNoSlot, 7, record(1, "Чётный"_w));
    EXPECT_THAT(keys(rows.view()), ElementsAre(1, 7));
}

TEST_F(RowSetTest, ASearchLooksOnlyAtTheRunOfItsValueOrAtTheRowOfItsNumber) {
    for (std::int64_t key = 1; key <= 9; ++key) add(key, key % 3, "Имя"_w);
    orderBy({"DOC", "NAME"});
    EXPECT_THAT(keys(rows.candidates(compiled(whereEqual("DOC", Value::integer(1))), Scope::AllRows)),
                ElementsAre(1, 4, 7));
    EXPECT_THAT(keys(rows.candidates(compiled(whereEqual("DOC", Value::integer(5))), Scope::AllRows)), IsEmpty());
    EXPECT_THAT(keys(rows.candidates(compiled(whereEqual("IPU", Value::integer(8))), Scope::AllRows)), ElementsAre(8));
    EXPECT_THAT(keys(rows.candidates(compiled(whereEqual("IPU", Value::integer(10))), Scope::AllRows)), IsEmpty());
    // No narrowing on a column that does not lead the order.
    EXPECT_EQ(rows.candidates(compiled(whereEqual("NAME", Value::text("Имя"_w))), Scope::AllRows).size(), 9u);
}

TEST_F(RowSetTest, RemovedRowsLeaveTheOrderTheViewAndTheKeyIndex) {
    for (std::int64_t key = 1; key <= 6; ++key) add(key * 10, key % 2, "Имя"_w);
    orderBy({"DOC"});
    EXPECT_THAT(keys(rows.view()), ElementsAre(20, 40, 60, 10, 30, 50));
    EXPECT_EQ(rows.erase(rows.slotOfKey(40)), 1);
    EXPECT_EQ(rows.slotOfKey(40), kNoSlot);
    std::vector<bool> doomed(rows.store().slotLimit(), false);
    doomed[rows.slotOfKey(10)] = doomed[rows.slotOfKey(60)] = true;
    rows.eraseAll(doomed);
    EXPECT_THAT(keys(rows.view()), ElementsAre(20, 30, 50));
    EXPECT_THAT(keys(rows.ordered()), ElementsAre(20, 30, 50));
    EXPECT_EQ(rows.slotOfKey(10), kNoSlot);
    EXPECT_EQ(rows.highestKey(), 50);
    // A freed slot is taken again by a new row, found by its own key.
    const Slot added = rows.put(kNoSlot, 70, record(0, "Имя"_w));
    EXPECT_EQ(rows.slotOfKey(70), added);
    EXPECT_EQ(rows.highestKey(), 70);
}

TEST_F(RowSetTest, SumsCountTheViewsRowsOfOneGroupAndAreEmptyWithoutAny) {
    add(1, 1, "А"_w, 1.5);
    add(2, 1, "Б"_w, 2.25);
    add(3, 2, "В"_w, 4);
    add(4, 1, "Г"_w);
    orderBy({});
    EXPECT_EQ(rows.total(2, 0, Value::integer(1)), Value::real(3.75));
    EXPECT_EQ(rows.total(0, 1, Value::text("В"_w)), Value::integer(2));
    EXPECT_TRUE(rows.total(2, 0, Value::integer(3)).isNull());
    EXPECT_TRUE(rows.total(2, 1, Value::text("Г"_w)).isNull()) << "an empty value is not a zero";
}

TEST_F(RowSetTest, OrdersAndConditionsOnColumnsThatAreNotThereAreRefused) {
    std::vector<int> order;
    EXPECT_FALSE(rows.resolveOrder({"NAME", "NONE"}, order).ok());
    RowSet::Conditions out;
    EXPECT_FALSE(rows.compile(whereEqual("NONE", Value::integer(1)), out).ok());
    EXPECT_FALSE(rows.compile(Filter().where("DOC", Op::StartsWith, Value::text("1")), out).ok());
    EXPECT_FALSE(rows.compile(whereEqual("DOC", Value::text("один"_w)), out).ok());
}

}  // namespace
