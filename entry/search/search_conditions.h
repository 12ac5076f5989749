// The condition that a value typed for one column sets on the rows, for the
// quick search and the query: text columns match the rows that begin with
// the value, number columns the rows that hold that whole number, date
// columns the rows of that day ("dd/mm/yyyy" or "dd.mm.yyyy"). The value is
// an operand of a structured condition, never a part of a filter's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dataset/filter.h"
#include "dataset/schema.h"

namespace ambrel::search {

// How a column takes a typed value; the others set no condition.
enum class ValueKind { Text, Integer, Date, None };
ValueKind valueKind(dataset::ColumnType type);

// A character the quick search lets through for a column of this kind:
// digits for numbers, digits, "." and "/" for dates, any for text.
bool acceptsCharacter(ValueKind kind, char32_t c);

struct ColumnCondition {
    std::optional<dataset::Condition> condition;  // none: the value sets no condition
    std::string refusal;  // UTF-8; not empty: the value is no value of the column
};

// The condition of a value (UTF-8) for a column. A date value of another
// length than ten characters (it is still being typed), or of ten that make
// no day, sets no condition; a value that is no number of a number column
// is refused with a message naming the column.
ColumnCondition makeCondition(const dataset::ColumnDef& column, std::string_view utf8);

}  // namespace ambrel::search
