// What helps the user fill a column of a data grid: a pick list of described
// codes, whose chosen entry is stored through the column's input rule and
// cut to the column's width so that only its code remains, or an ellipsis
// button that opens a picker. The grids are named by the view they show.
#pragma once

#include <span>
#include <string_view>

#include "tables/table_set.h"

namespace ambrel::pick_lists {

enum class Ellipsis { None, Person, Activity };  // the register of insured persons, the activity kinds

// Rows a drop-down list shows unless a column says otherwise.
inline constexpr int kDropDownRows = 7;

struct ColumnAid {
    std::string_view column;                    // the field's name
    std::span<const std::string_view> entries;  // Windows-1251, in their order; empty with an ellipsis
    Ellipsis ellipsis = Ellipsis::None;
    int dropDownRows = kDropDownRows;
};

// The aids of a grid's columns; a column not listed has none.
std::span<const ColumnAid> columnAids(tables::View grid);
const ColumnAid* columnAid(tables::View grid, std::string_view column);

}  // namespace ambrel::pick_lists
