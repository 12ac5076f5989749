// Opening the file of a table for its schema, and what is done with a file
// that is not as the schema wants it: a missing file is created, columns of
// another type or width are rebuilt, values that do not fit their columns
// are put right, and a file that is no table is set aside, never
// overwritten. What was done is told in a report for the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "row_store.h"
#include "schema.h"
#include "status.h"
#include "table_file.h"

namespace ambrel::dataset {

// What opening did besides reading the file. Values that did not fit their
// columns are loaded cut to width, or empty when they cannot be read, and
// written back so; the notice names each of them.
struct OpenReport {
    enum class Outcome { Opened, Corrected, Created, Repaired, SetAside };
    Outcome outcome = Outcome::Opened;
    std::filesystem::path asideFile;  // SetAside: where the bad file went
    std::string notice;               // UTF-8 text for the user, empty for Opened
};

struct OpenOptions {
    bool createMissing = true;   // a missing file becomes an empty table
    bool repairLayout = true;    // columns of another type or width are rebuilt
    bool setAsideBroken = true;  // a file that is no table is renamed aside, never overwritten
};

// A stored value that did not fit its column, and the value loaded.
struct Misfit {
    std::int64_t key;
    Slot slot;
    int column;
    Value stored, loaded;
};

// Reads every row of an open file into the store, and which file column
// holds each column of the schema (-1: none). With convertTypes the file's
// columns may differ in type or width from the schema and each value is
// converted; a value that does not fit its column is listed in misfits.
FileError loadRows(TableFile& file, const Schema& schema, RowStore& store, bool convertTypes,
                   std::vector<int>& fileColumn, std::vector<Misfit>& misfits);

// Opens the file for writing with its rows in the store, after whatever
// the options allow was done to it; the store is left empty on failure.
Status openTableFile(const std::filesystem::path& path, const Schema& schema, const OpenOptions& options,
                     OpenReport& report, RowStore& store, std::vector<int>& fileColumn,
                     std::unique_ptr<TableFile>& opened);

}  // namespace ambrel::dataset
