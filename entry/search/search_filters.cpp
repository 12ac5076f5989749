/*
 * Turns one typed value (quick search) or several (query) into a filter and puts it on the table,
 * keeping in filtered_ each table it filtered so that clear() can take the filters off every table
 * later. Both searches build their conditions with makeCondition, and a refusal returns a failure
 * before any table is touched. filter() records the table when a non-empty filter is set; an empty
 * filter goes to unfilter(), which acts only on recorded tables, so filters set elsewhere stay.
 */
#include "search_filters.h"

#include <algorithm>

#include "codec/cp1251.h"
#include "input_rules/text_rules.h"
#include "search_conditions.h"

namespace ambrel::search {

using dataset::Filter;
using dataset::Status;
using dataset::Table;

namespace {

// The panel line uses the column's label, or its name when the label is empty.
std::string line(const dataset::ColumnDef& column, std::string_view value) {
    return (column.label.empty() ? column.name : column.label) + " = " + std::string(value);
}

// The panel shows only a filter that is on.
SearchFilters::Outcome shown(Status status, std::vector<std::string> lines) {
    // A failed filter gives no lines, so the panel shows nothing for it.
    if (!status.ok()) lines.clear();
    return {std::move(status), std::move(lines)};
}

}  // namespace

SearchFilters::Outcome SearchFilters::quickSearch(Table& table, int column, std::string_view utf8) {
    // An empty value clears the search filters of every table, not only this one.
    if (utf8.empty()) return {clear(), {}};
    if (column < 0 || column >= table.columnCount()) return {Status::done(), {}};
    const dataset::ColumnDef& def = table.column(column);
    const ColumnCondition c = makeCondition(def, utf8);
    if (!c.refusal.empty()) return {Status::failed(c.refusal), {}};
    Filter f;
    // A date still being typed gives no condition, so f stays empty and filter() unfilters the
    // table. Every row then shows, but the panel line is still returned.
    if (c.condition) f.conditions.push_back(*c.condition);
    return shown(filter(table, f), {line(def, utf8)});
}

SearchFilters::Outcome SearchFilters::query(Table& table, const std::vector<std::pair<int, std::string>>& entries) {
    Filter f;
    std::vector<std::string> lines;
    for (const auto& [column, typed] : entries) {
        if (typed.empty() || column < 0 || column >= table.columnCount()) continue;
        // The value is upper-cased before its condition is made, so the panel line shows the
        // upper-cased text too.
        const std::string value = codec::toUtf8(input_rules::upperCaseRus(codec::fromUtf8(typed)));
        const dataset::ColumnDef& def = table.column(column);
        const ColumnCondition c = makeCondition(def, value);
        // The first refusal returns at once; conditions gathered so far are dropped and the
        // filters stay as they were.
        if (!c.refusal.empty()) return {Status::failed(c.refusal), {}};
        if (c.condition) f.conditions.push_back(*c.condition);
        lines.push_back(line(def, value));
    }
    // Lines stay empty only when every entry is empty or out of range. A value with no condition
    // still adds a line, so f can be empty while lines are not.
    if (lines.empty()) return {clear(), {}};
    return shown(filter(table, f), std::move(lines));
}

Status SearchFilters::clear() {
    Status result;
    // The loop runs over a copy because unfilter() erases from filtered_. It keeps the first
    // failure but goes on with the other tables.
    for (Table* t : std::vector<Table*>(filtered_))
        if (Status s = unfilter(*t); result.ok()) result = std::move(s);
    return result;
}

// A search with no condition shows every row.
Status SearchFilters::filter(Table& table, const Filter& f) {
    if (f.empty()) return unfilter(table);
    if (Status s = table.setFilter(f); !s.ok()) return s;
    if (Status s = table.setFiltered(true); !s.ok()) return s;
    // A table is recorded only once, so clear() meets it only once.
    if (std::find(filtered_.begin(), filtered_.end(), &table) == filtered_.end()) filtered_.push_back(&table);
    return Status::done();
}

Status SearchFilters::unfilter(Table& table) {
    const auto at = std::find(filtered_.begin(), filtered_.end(), &table);
    if (at == filtered_.end()) return Status::done();
    // If switching the filter off fails, the table stays recorded and a later clear() tries it
    // again.
    if (Status s = table.setFiltered(false); !s.ok()) return s;
    filtered_.erase(at);
    return table.setFilter({});
}

}  // namespace ambrel::search
