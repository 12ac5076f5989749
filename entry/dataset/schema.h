// The columns of a table. A schema is data: each table of the program is one
// schema value, and a table file records the stored part of it (name, type,
// width) so that it describes its own columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace ambrel::dataset {

enum class ColumnType {
    Text,      // fixed width in characters; a longer value is cut to the width
    Date,      // whole days
    DateTime,  // date and time of day
    Int16,
    Int32,
    Float,     // 64-bit floating point
    AutoInc,   // 32-bit record number, given on the first post, never reused
};

std::string_view columnTypeName(ColumnType type);
std::optional<ColumnType> columnTypeFromName(std::string_view name);

struct Bounds {
    double min = 0, max = 0;
};

struct ColumnDef {
    std::string name;             // short upper-case name, ASCII
    ColumnType type = ColumnType::Text;
    int width = 0;                // text columns only
    bool calculated = false;      // computed on reading, never stored
    std::string label;            // grid caption, UTF-8
    bool hidden = false;          // not shown in grids
    std::string displayFormat;    // numbers: "#,;;0", "#0.00" ...
    std::string editFormat;       // numbers while edited: "#;;0"
    std::string editMask;         // entry mask of the cards: "!99/99/0000;1;_"
    std::optional<Bounds> bounds; // numbers outside are refused
    Value defaultValue;           // put into a new record before its handlers run
    bool addedLater = false;      // a file of an earlier layout may lack it: it is added, empty

    bool stored() const { return !calculated; }
};

struct Schema {
    std::string name;
    std::vector<ColumnDef> columns;
    bool keepTrailingBlanks = false;  // otherwise text drops trailing blanks

    int indexOf(std::string_view column) const;  // -1 when absent
};

// Builders that keep the schema tables short.
ColumnDef textColumn(std::string name, int width, std::string label = {});
ColumnDef dateColumn(std::string name, std::string label = {});
ColumnDef dateTimeColumn(std::string name, std::string label = {});
ColumnDef int16Column(std::string name, std::string label = {});
ColumnDef int32Column(std::string name, std::string label = {});
ColumnDef floatColumn(std::string name, std::string label = {});
ColumnDef autoIncColumn(std::string name, std::string label = {});
ColumnDef hidden(ColumnDef column);
ColumnDef addedLater(ColumnDef column);

}  // namespace ambrel::dataset
