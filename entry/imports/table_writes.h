// How the imports write their rows through the table layer: values stored
// as they come, bypassing the input rules; rows found by the values that
// identify them; new and changed rows posted whole or not at all.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset/batch.h"
#include "dataset/table.h"

namespace ambrel::imports {

// Stores a value in a column of the record being edited, converted to the
// column's kind; a value the column cannot take (no date, no whole number,
// out of range) leaves the column as it was.
dataset::Status assign(dataset::Table& table, std::string_view column, const dataset::Value& value);

// Column values that identify a row: text compared without regard to case,
// an empty value matching an empty column.
using Keys = std::vector<std::pair<std::string, dataset::Value>>;

// Makes the first row of the table's view with these values current (the
// current row itself when it has them).
dataset::Located locateRow(dataset::Table& table, const Keys& keys);
// The first row with these values among all rows, wherever the view is.
dataset::RowRef findRow(const dataset::Table& table, const Keys& keys);

using Fill = std::function<dataset::Status(dataset::Table&)>;
// A new record, filled and posted; cancelled when either fails.
dataset::Status addRow(dataset::Table& table, const Fill& fill);
// The current record changed and posted; cancelled when either fails.
dataset::Status changeRow(dataset::Table& table, const Fill& fill);

// Whether a month belongs to a reporting period, the period judged without
// the blanks around it (a text that is no quarters code is the whole year).
bool monthInPeriod(int month, std::string_view period);

// A number of one to five digits written with five, leading zeros added.
std::string fiveDigits(std::string_view number);

}  // namespace ambrel::imports
