// The rows of an open table and the ways they are seen: every row in the
// order of some columns (ties by storage key), every row by storage key,
// and the view: the rows of the order that pass the filter and, for a
// detail table, hold the master's link value. A change of a row keeps the
// three in step without sorting again. One row can be kept in the view that
// its filter no longer passes: the record a cursor is leaving.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "filter.h"
#include "row_store.h"
#include "schema.h"
#include "status.h"

namespace ambrel::dataset {

enum class Scope { View, AllRows };

class RowSet {
public:
    // A condition bound to its column, its operand of the column's kind.
    struct Compiled {
        int column;
        Op op;
        Value operand;
        bool caseInsensitive;
    };
    using Conditions = std::vector<Compiled>;

    // The schema is the table's and outlives the set.
    explicit RowSet(const Schema& schema);

    // Takes the schema anew: no rows, no order, no filter.
    void reset();
    // No rows; the order, filter and link stay.
    void clear();

    RowStore& store() { return store_; }
    const RowStore& store() const { return store_; }

    // The order, filter and link as they are set; the rows take them on by
    // arrange (order) or rebuildView (the others).
    Status resolveOrder(const std::vector<std::string>& columns, std::vector<int>& order) const;
    void setOrder(std::vector<int> order) { order_ = std::move(order); }
    const std::vector<int>& order() const { return order_; }
    Status compile(const Filter& filter, Conditions& out) const;
    void setFilter(Filter filter, Conditions conditions);
    const Filter& filter() const { return filter_; }
    void setFiltered(bool on) {
        filtered_ = on;
        kept_ = kNoSlot;
    }
    bool filtered() const { return filtered_; }
    // The column that links the rows to a master's record, -1 for none;
    // with a link and no value, no row is shown.
    void setLink(int column);
    int linkColumn() const { return linkColumn_; }
    bool linked() const { return linkColumn_ >= 0; }
    void setLinkValue(Value value) {
        linkValue_ = std::move(value);
        kept_ = kNoSlot;
    }
    const Value& linkValue() const { return linkValue_; }

    // Keeps a row shown whatever the filter says, until it is released or
    // the view is set up anew (filter, link, order, rows).
    void keep(Slot slot) { kept_ = slot; }
    Slot kept() const { return kept_; }
    // Lets the kept row go by the view's rules: returns its place in the
    // view when that takes it out, else -1.
    int release();

    void arrange();  // sorts every row, then rebuilds the view
    void rebuildView();

    const std::vector<Slot>& view() const { return view_; }
    int viewIndexOf(Slot slot) const;  // -1 when not shown
    Slot slotOfKey(std::int64_t key) const;  // kNoSlot when no row has it
    // The highest storage key of the rows, 0 for none.
    std::int64_t highestKey() const { return byKey_.empty() ? 0 : store_.key(byKey_.back()); }
    const std::vector<Slot>& ordered() const { return ordered_; }

    bool meets(Slot slot, const Conditions& conditions) const;
    bool passes(Slot slot) const;  // shown by the view
    // The rows, in the order, among which those that meet the conditions are.
    std::span<const Slot> candidates(const Conditions& conditions, Scope scope) const;
    int compareToValue(Slot slot, int column, const Value& value) const;

    // Writes a record (values of the schema's kinds; calculated columns
    // skipped) into its row, a new one with the key for kNoSlot, and puts
    // the row in its place. Returns the row.
    Slot put(Slot slot, std::int64_t key, const std::vector<Value>& record);
    // Removes a row; returns its place in the view before, -1 when not shown.
    int erase(Slot slot);
    // Removes every row marked, indexed by slot.
    void eraseAll(const std::vector<bool>& doomed);

    // The sum of a column over the view's rows whose group column holds the
    // value; null when no such row has one.
    Value total(int column, int group, const Value& groupValue) const;

private:
    int compareColumn(Slot a, Slot b, int column) const;
    bool before(Slot a, Slot b) const;
    std::vector<Slot>::const_iterator keyPlace(std::int64_t key) const;
    std::vector<Slot>::const_iterator orderedPlace(const std::vector<Slot>& rows, Slot slot) const;

    const Schema& schema_;
    RowStore store_;
    std::vector<int> order_;
    std::vector<Slot> ordered_;  // every row, in the order
    std::vector<Slot> byKey_;    // every row, by storage key
    std::vector<Slot> view_;     // the rows shown, in the order
    Filter filter_;
    Conditions compiled_;
    bool filtered_ = false;
    int linkColumn_ = -1;
    Value linkValue_;
    Slot kept_ = kNoSlot;
};

}  // namespace ambrel::dataset
