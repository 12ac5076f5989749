/*
 * Implements the import write helpers over the table layer. Keys are first turned into what each
 * column stores; then they are checked against the current row, located in the view, or looked up
 * across all rows. addRow and changeRow share finish, which runs the caller's fill only after
 * append or edit succeeded, then posts, and cancels the record on any failure. Refusals from the
 * table layer come back as failures that name the table.
 */
#include "table_writes.h"

#include "codec/cp1251.h"
#include "data_module/month_periods.h"

namespace ambrel::imports {

using namespace dataset;

namespace {

// The values as the table stores them (a text cut to its column's width, a
// number as its text in a text column); a value the column cannot take
// matches only an empty column.
Keys stored(const Table& table, const Keys& keys) {
    Keys out;
    for (const auto& [column, value] : keys) {
        Value v;
        // v starts empty and is set only by a successful conversion, so a column the table lacks
        // also becomes an empty key, the same as a value its column refuses; the reset is there
        // because convert may leave something in v even when it fails.
        if (const int index = table.columnIndex(column); index >= 0 && !table.convert(index, value, v).ok()) v = Value();
        out.emplace_back(column, std::move(v));
    }
    return out;
}

Filter keyFilter(const Keys& keys) {
    Filter filter;
    for (const auto& [column, value] : keys) {
        // An empty key is tested with IsNull rather than Equal, since the column then holds no
        // value to compare.
        if (value.isNull()) filter.where(column, Op::IsNull);
        else filter.where(column, Op::Equal, value, value.kind() == Value::Kind::Text);
    }
    return filter;
}

bool holds(const RowRef& row, const Keys& keys) {
    for (const auto& [column, value] : keys) {
        const Value have = row.value(column);
        // When both sides are text, each is raised with codec::toUpper before comparing, so "abc"
        // matches "ABC"; any other pairing, text against empty included, uses plain Value
        // equality.
        if (value.kind() == Value::Kind::Text && have.kind() == Value::Kind::Text) {
            if (codec::toUpper(have.asText()) != codec::toUpper(value.asText())) return false;
        } else if (have != value) {
            return false;
        }
    }
    return true;
}

// A refusal of the table layer is silent; an import must say what it could
// not store.
Status refusedAsFailure(Status s, const Table& table) {
    if (!s.isRefused()) return s;
    return Status::failed("Таблица " + table.name() + " не приняла запись.");
}

Status finish(Table& table, const Fill& fill, Status s) {
    // Each step runs only if the one before succeeded: fill after append or edit, post after fill.
    // The first failing status is the one returned, and any failure cancels the open record.
    if (s.ok()) s = fill(table);
    if (s.ok()) s = table.post();
    if (!s.ok()) (void)table.cancel();
    return refusedAsFailure(std::move(s), table);
}

}  // namespace

Status assign(Table& table, std::string_view column, const Value& value) {
    const int index = table.columnIndex(column);
    Value stored;
    // An unknown column or an unconvertible value returns success without touching the column, so
    // one unusable source field does not stop the rest of a fill.
    if (index < 0 || !table.convert(index, value, stored).ok()) return Status::done();
    return table.setValue(index, stored);
}

Located locateRow(Table& table, const Keys& keys) {
    const Keys wanted = stored(table, keys);
    // A current row in Browse state that already holds the keys is kept where it is, so locate
    // cannot move to an earlier matching row of the view.
    if (const RowRef row = table.current(); row && table.state() == State::Browse && holds(row, wanted)) return {{}, true};
    return table.locate(keyFilter(wanted));
}

// Scope::AllRows makes the lookup see rows outside the current view as well.
RowRef findRow(const Table& table, const Keys& keys) { return table.lookup(keyFilter(stored(table, keys)), Scope::AllRows); }

Status addRow(Table& table, const Fill& fill) { return finish(table, fill, table.append()); }

Status changeRow(Table& table, const Fill& fill) { return finish(table, fill, table.edit()); }

bool monthInPeriod(int month, std::string_view period) {
    // Both bounds count: the month belongs to the period when it lies from the lower bound to the
    // upper one inclusive.
    return month >= data_module::periodMonthBound(period, false) && month <= data_module::periodMonthBound(period, true);
}

std::string fiveDigits(std::string_view number) {
    std::string text(number);
    // Padding is on the left only: "42" becomes "00042", and a text of five or more characters
    // comes back unchanged.
    if (text.size() < 5) text.insert(0, 5 - text.size(), '0');
    return text;
}

}  // namespace ambrel::imports
