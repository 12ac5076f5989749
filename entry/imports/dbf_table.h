// A table file of the earlier version (dBase format), read through shapelib:
// opened read-only, its records read in order, those marked deleted
// included, its fields found by name in any case and read as the bytes the
// file holds. The file is never written.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::imports {

struct DbfField {
    std::string name;  // as the file spells it
    char type = 'C';   // the dBase type letter: C text, N and F numbers, D dates...
    int width = 0;
    int decimals = 0;
};

// The field of that name, in any case; -1 when there is none.
int fieldIndex(const std::vector<DbfField>& fields, std::string_view name);

class DbfTable {
public:
    // Nothing when the file cannot be opened or is no dBase table; error
    // then says why: UTF-8 text, with its full stop, to follow the file's
    // name and a colon.
    static std::unique_ptr<DbfTable> open(const std::filesystem::path& path, std::string& error);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    int recordCount() const { return records_; }
    const std::vector<DbfField>& fields() const { return fields_; }

    // Makes record n (from 0) the one read, whether or not it is marked
    // deleted; false, with the reason in error as open words it, when the
    // file cannot give it: a file cut short, or a disk that fails.
    bool read(int record, std::string& error);
    // The bytes of a field in the record read, padding included.
    std::string_view raw(int field) const;

private:
    DbfTable() = default;

    void* handle_ = nullptr;
    int records_ = 0;
    std::vector<DbfField> fields_;
    std::vector<int> offsets_;  // of each field within a record, after the deletion mark
    const char* record_ = nullptr;
};

}  // namespace ambrel::imports
