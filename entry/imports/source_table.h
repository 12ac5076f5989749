// A table of the earlier version read whole, before anything of it is
// stored: the value of every field of every record, the records marked
// deleted included. Text arrives in CP866 and becomes Windows-1251 without
// the blanks that pad it; numbers are read from their digits, dates from
// "YYYYMMDD". A blank date or one of zeros is empty, and so is a date or a
// number that cannot be read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/value.h"
#include "dbf_table.h"

namespace ambrel::imports {

struct SourceTable {
    std::vector<DbfField> fields;
    std::vector<std::vector<dataset::Value>> records;  // one value per field

    int field(std::string_view name) const;  // any case; -1 when absent
    bool has(std::string_view name) const { return field(name) >= 0; }
};

// The value the bytes of a field hold.
dataset::Value fieldValue(const DbfField& field, std::string_view raw);

// Nothing when the file cannot be read whole; error then says why (UTF-8,
// without the file's name). opened tells whether it opened as a table.
std::optional<SourceTable> readSourceTable(const std::filesystem::path& path, std::string& error,
                                           bool* opened = nullptr);

}  // namespace ambrel::imports
