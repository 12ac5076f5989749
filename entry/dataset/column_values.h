// What a column makes of a value: the conversion of a value or typed text to
// the column's kind (a text cut to width, a number within the column's range
// and bounds), and a stored value's text as kept, shown or edited. The
// refusals are messages for the user, naming the column by its caption.
#pragma once

#include <string>
#include <string_view>

#include "schema.h"
#include "status.h"

namespace ambrel::dataset {

enum class TextForm { Plain, Display, Edit };  // as stored, as displayed, as edited

// The value as the column stores it (null for an empty text), or the
// column's refusal. Bounds are checked when asked: a filter's operand may
// lie outside them.
Status convertToColumn(const Schema& schema, int column, const Value& value, Value& out, bool checkBounds);

std::string formatValue(const ColumnDef& column, const Value& value, TextForm form);

// The column as a message names it: its label, or its name, in quotes.
std::string columnCaption(const ColumnDef& column);

// A Windows-1251 text in quotes, as UTF-8 for a message.
std::string quotedText(std::string_view cp1251);

}  // namespace ambrel::dataset
