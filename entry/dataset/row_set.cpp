#include "row_set.h"

#include <algorithm>
#include <utility>

#include "codec/cp1251.h"
#include "collation.h"
#include "column_values.h"
#include "sort_keys.h"

namespace ambrel::dataset {

RowSet::RowSet(const Schema& schema) : schema_(schema), store_(schema) {}

void RowSet::reset() {
    store_ = RowStore(schema_);
    order_.clear();
    ordered_.clear();
    byKey_.clear();
    view_.clear();
    filter_ = {};
    compiled_.clear();
    filtered_ = false;
    kept_ = kNoSlot;
}

void RowSet::clear() {
    store_.clear();
    ordered_.clear();
    byKey_.clear();
    view_.clear();
    kept_ = kNoSlot;
}

void RowSet::setLink(int column) {
    linkColumn_ = column;
    linkValue_ = Value();
    kept_ = kNoSlot;
}

void RowSet::setFilter(Filter filter, Conditions conditions) {
    filter_ = std::move(filter);
    compiled_ = std::move(conditions);
    kept_ = kNoSlot;
}

int RowSet::release() {
    const Slot slot = std::exchange(kept_, kNoSlot);
    if (slot == kNoSlot || passes(slot)) return -1;
    const int index = viewIndexOf(slot);
    if (index >= 0) view_.erase(view_.begin() + index);
    return index;
}

// ---- comparing ------------------------------------------------------------

int RowSet::compareColumn(Slot a, Slot b, int column) const {
    const bool na = store_.isNull(a, column), nb = store_.isNull(b, column);
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    switch (schema_.columns[column].type) {
        case ColumnType::Text: return compareText(store_.textView(a, column), store_.textView(b, column));
        case ColumnType::Float: {
            const double x = store_.realAt(a, column), y = store_.realAt(b, column);
            return x < y ? -1 : x > y;
        }
        default: {
            const std::int64_t x = store_.integerAt(a, column), y = store_.integerAt(b, column);
            return x < y ? -1 : x > y;
        }
    }
}

int RowSet::compareToValue(Slot slot, int column, const Value& v) const {
    const bool na = store_.isNull(slot, column);
    if (na || v.isNull()) return na == v.isNull() ? 0 : na ? -1 : 1;
    switch (schema_.columns[column].type) {
        case ColumnType::Text: return compareText(store_.textView(slot, column), v.asText());
        case ColumnType::Float: {
            const double x = store_.realAt(slot, column), y = v.asReal();
            return x < y ? -1 : x > y;
        }
        default: {
            const std::int64_t x = store_.integerAt(slot, column);
            const std::int64_t y = v.kind() == Value::Kind::Date       ? v.asDate().days
                                   : v.kind() == Value::Kind::DateTime ? v.asDateTime().ms
                                                                       : v.asInteger();
            return x < y ? -1 : x > y;
        }
    }
}

bool RowSet::before(Slot a, Slot b) const {
    for (int column : order_)
        if (const int c = compareColumn(a, b, column); c != 0) return c < 0;
    return store_.key(a) < store_.key(b);
}

std::vector<Slot>::const_iterator RowSet::orderedPlace(const std::vector<Slot>& rows, Slot slot) const {
    return std::lower_bound(rows.begin(), rows.end(), slot, [this](Slot a, Slot b) { return before(a, b); });
}

std::vector<Slot>::const_iterator RowSet::keyPlace(std::int64_t key) const {
    return std::lower_bound(byKey_.begin(), byKey_.end(), key, [this](Slot s, std::int64_t k) { return store_.key(s) < k; });
}

Slot RowSet::slotOfKey(std::int64_t key) const {
    const auto at = keyPlace(key);
    return at != byKey_.end() && store_.key(*at) == key ? *at : kNoSlot;
}

int RowSet::viewIndexOf(Slot slot) const {
    const auto it = orderedPlace(view_, slot);
    return it != view_.end() && *it == slot ? int(it - view_.begin()) : -1;
}

// ---- order, filter and link -------------------------------------------------

Status RowSet::resolveOrder(const std::vector<std::string>& columns, std::vector<int>& order) const {
    order.clear();
    for (const auto& name : columns) {
        const int column = schema_.indexOf(name);
        if (column < 0 || schema_.columns[column].calculated)
            return Status::failed("Порядок по неизвестному полю " + name + ".");
        order.push_back(column);
    }
    return Status::done();
}

Status RowSet::compile(const Filter& filter, Conditions& out) const {
    out.clear();
    for (const Condition& c : filter.conditions) {
        const int column = schema_.indexOf(c.column);
        if (column < 0 || schema_.columns[column].calculated)
            return Status::failed("Условие отбора по неизвестному полю " + c.column + ".");
        Value operand = c.operand;
        if (c.op != Op::IsNull && c.op != Op::NotNull) {
            if (c.op == Op::StartsWith || schema_.columns[column].type == ColumnType::Text) {
                if (schema_.columns[column].type != ColumnType::Text || c.operand.kind() != Value::Kind::Text)
                    return Status::failed("Условие отбора по полю " + c.column + " требует текст.");
            } else if (Status s = convertToColumn(schema_, column, c.operand, operand, false); !s.ok()) {
                return s;
            }
        }
        out.push_back({column, c.op, std::move(operand), c.caseInsensitive});
    }
    return Status::done();
}

void RowSet::arrange() {
    kept_ = kNoSlot;  // the rows may have been read anew
    ordered_.clear();
    ordered_.reserve(store_.count());
    for (Slot s = 0; s < store_.slotLimit(); ++s)
        if (store_.alive(s)) ordered_.push_back(s);
    byKey_ = ordered_;
    const auto byKey = [this](Slot a, Slot b) { return store_.key(a) < store_.key(b); };
    if (!std::is_sorted(byKey_.begin(), byKey_.end(), byKey)) std::sort(byKey_.begin(), byKey_.end(), byKey);
    // Rows are mostly entered in their order (a document's months one after
    // another), so a file is often read in it already.
    const auto byOrder = [this](Slot a, Slot b) { return before(a, b); };
    if (!std::is_sorted(ordered_.begin(), ordered_.end(), byOrder) && !sortByKeys(store_, schema_, order_, ordered_))
        std::sort(ordered_.begin(), ordered_.end(), byOrder);
    rebuildView();
}

bool RowSet::meets(Slot slot, const Conditions& conditions) const {
    const auto holds = [](Op op, int cmp) {
        switch (op) {
            case Op::Equal: return cmp == 0;
            case Op::Less: return cmp < 0;
            case Op::LessOrEqual: return cmp <= 0;
            case Op::Greater: return cmp > 0;
            default: return cmp >= 0;
        }
    };
    for (const Compiled& c : conditions) {
        const bool null = store_.isNull(slot, c.column);
        if (c.op == Op::IsNull || c.op == Op::NotNull) {
            if (null != (c.op == Op::IsNull)) return false;
            continue;
        }
        if (null || c.operand.isNull()) return false;
        if (schema_.columns[c.column].type != ColumnType::Text) {
            if (!holds(c.op, compareToValue(slot, c.column, c.operand))) return false;
            continue;
        }
        // Upper-cased copies only for a condition that ignores case: the
        // others compare the stored bytes in place.
        std::string upperHave, upperWant;
        std::string_view have = store_.textView(slot, c.column);
        std::string_view want = c.operand.asText();
        if (c.caseInsensitive) {
            upperHave = codec::toUpper(have);
            upperWant = codec::toUpper(want);
            have = upperHave;
            want = upperWant;
        }
        if (c.op == Op::StartsWith) {
            if (!have.starts_with(want)) return false;
        } else if (!holds(c.op, c.op == Op::Equal ? have.compare(want) : compareText(have, want))) {
            return false;
        }
    }
    return true;
}

bool RowSet::passes(Slot slot) const {
    if (linked() && (linkValue_.isNull() || compareToValue(slot, linkColumn_, linkValue_) != 0)) return false;
    return !filtered_ || slot == kept_ || meets(slot, compiled_);
}

void RowSet::rebuildView() {
    view_.clear();
    if (linked() && linkValue_.isNull()) return;
    auto from = ordered_.begin(), to = ordered_.end();
    if (linked() && !order_.empty() && order_.front() == linkColumn_) {
        from = std::lower_bound(ordered_.begin(), ordered_.end(), 0,
                                [this](Slot s, int) { return compareToValue(s, linkColumn_, linkValue_) < 0; });
        to = std::upper_bound(from, ordered_.end(), 0,
                              [this](int, Slot s) { return compareToValue(s, linkColumn_, linkValue_) > 0; });
    }
    for (auto it = from; it != to; ++it)
        if (passes(*it)) view_.push_back(*it);
}

// With an equality on the first order column (the link of rows to their
// documents, the surname of the register), only the run of rows that hold
// that value. Text is ordered by a collation that tells apart every two
// different texts, so the rows of one exact text are one run too; a
// comparison that ignores case is not narrowed.
std::span<const Slot> RowSet::candidates(const Conditions& conditions, Scope scope) const {
    const std::vector<Slot>& rows = scope == Scope::View ? view_ : ordered_;
    // The automatic number is the row's storage key: one row at most.
    for (const Compiled& c : conditions) {
        if (schema_.columns[c.column].type != ColumnType::AutoInc || c.op != Op::Equal || c.operand.isNull()) continue;
        const Slot slot = slotOfKey(c.operand.asInteger());
        if (slot == kNoSlot) return {};
        const auto at = orderedPlace(rows, slot);
        return at != rows.end() && *at == slot ? std::span<const Slot>(at, at + 1) : std::span<const Slot>();
    }
    if (order_.empty()) return rows;
    for (const Compiled& c : conditions) {
        if (c.column != order_.front() || c.op != Op::Equal || c.operand.isNull() || c.caseInsensitive) continue;
        const auto from = std::lower_bound(rows.begin(), rows.end(), 0, [&](Slot s, int) {
            return compareToValue(s, c.column, c.operand) < 0;
        });
        const auto to = std::upper_bound(from, rows.end(), 0, [&](int, Slot s) {
            return compareToValue(s, c.column, c.operand) > 0;
        });
        return {from, to};
    }
    return rows;
}

// ---- changes ----------------------------------------------------------------

Slot RowSet::put(Slot slot, std::int64_t key, const std::vector<Value>& record) {
    const bool added = slot == kNoSlot;
    // A row whose order columns kept their values keeps its place.
    const bool moves = added || std::any_of(order_.begin(), order_.end(), [&](int c) {
                           return compareToValue(slot, c, record[c]) != 0;
                       });
    if (added) {
        slot = store_.add(key);
        byKey_.insert(keyPlace(key), slot);
    } else if (moves) {
        const auto at = orderedPlace(ordered_, slot);
        if (at != ordered_.end() && *at == slot) ordered_.erase(at);
    }
    const int shownBefore = added ? -1 : viewIndexOf(slot);
    if (shownBefore >= 0 && moves) view_.erase(view_.begin() + shownBefore);
    for (int c = 0; c < int(schema_.columns.size()); ++c)
        if (!schema_.columns[c].calculated) store_.set(slot, c, record[c]);
    if (moves) ordered_.insert(orderedPlace(ordered_, slot), slot);
    const bool shown = passes(slot);
    if (shownBefore >= 0 && !moves && !shown) view_.erase(view_.begin() + shownBefore);
    if (shown && (moves || shownBefore < 0)) view_.insert(orderedPlace(view_, slot), slot);
    return slot;
}

int RowSet::erase(Slot slot) {
    const auto at = orderedPlace(ordered_, slot);
    if (at != ordered_.end() && *at == slot) ordered_.erase(at);
    const int index = viewIndexOf(slot);
    if (index >= 0) view_.erase(view_.begin() + index);
    if (slot == kept_) kept_ = kNoSlot;
    if (const auto keyed = keyPlace(store_.key(slot)); keyed != byKey_.end() && *keyed == slot) byKey_.erase(keyed);
    store_.remove(slot);
    return index;
}

void RowSet::eraseAll(const std::vector<bool>& doomed) {
    const auto gone = [&](Slot slot) { return doomed[slot]; };
    if (kept_ != kNoSlot && gone(kept_)) kept_ = kNoSlot;
    std::erase_if(ordered_, gone);
    std::erase_if(view_, gone);
    std::erase_if(byKey_, gone);
    for (Slot slot = 0; slot < Slot(doomed.size()); ++slot)
        if (doomed[slot]) store_.remove(slot);
}

Value RowSet::total(int column, int group, const Value& groupValue) const {
    const bool real = schema_.columns[column].type == ColumnType::Float;
    std::int64_t whole = 0;
    double fraction = 0;
    bool any = false;
    for (Slot slot : view_) {
        if (compareToValue(slot, group, groupValue) != 0 || store_.isNull(slot, column)) continue;
        any = true;
        if (real) fraction += store_.realAt(slot, column);
        else whole += store_.integerAt(slot, column);
    }
    if (!any) return {};
    return real ? Value::real(fraction) : Value::integer(whole);
}

}  // namespace ambrel::dataset
