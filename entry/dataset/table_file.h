// A table's file: one SQLite database that holds the table's own column list
// and its rows. Every write is one transaction, durable on disk when it
// returns (write-ahead log, full sync); while the file is open this program
// holds it exclusively, and at rest the table is that one file. Values are
// always bound as parameters; the only names put into SQL are column names
// that passed the identifier check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "schema.h"
#include "status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ambrel::dataset {

struct FileColumn {
    std::string name;
    ColumnType type = ColumnType::Text;
    int width = 0;
    bool operator==(const FileColumn&) const = default;
};

// Why a file could not be opened. Only NotATable means the file itself is
// bad; a missing or unreadable file (rights, lock, I/O) says nothing about
// its content.
enum class FileProblem { None, Missing, Unreadable, NotATable };

struct FileError {
    FileProblem problem = FileProblem::None;
    std::string message;  // UTF-8, names the file
};

// Rows handed to and from a file: the storage key and one value per file
// column (the automatic number column carries the key itself).
using RowSink = std::function<void(std::int64_t key, std::vector<Value>& values)>;
using RowSource = std::function<bool(std::int64_t& key, std::vector<Value>& values)>;

class TableFile {
public:
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Opens an existing file and reads its description. Nothing is written
    // until startWriting, so a file found to be bad is left as it was.
    static std::unique_ptr<TableFile> open(const std::filesystem::path& path, bool writable, FileError& error);
    // Takes the file for this process (write-ahead log, full sync, exclusive
    // lock held until closing) and prepares the writes.
    Status startWriting();

    // Writes a complete new file beside the path and moves it into place only
    // when it is whole, so the path never holds a half-written table.
    static Status create(const std::filesystem::path& path, const std::string& tableName,
                         const std::vector<FileColumn>& columns, const RowSource& rows = {});

    const std::filesystem::path& path() const { return path_; }
    const std::string& tableName() const { return tableName_; }
    const std::vector<FileColumn>& columns() const { return columns_; }

    // Every row in key order; stops at the first value that does not fit its
    // column, which marks the file as damaged.
    bool readRows(const RowSink& sink, FileError& error);

    // One transaction each. A failure leaves the file as it was.
    Status insertRow(const std::vector<Value>& values, std::int64_t& key);
    Status updateRow(std::int64_t key, const std::vector<Value>& values);
    Status deleteRow(std::int64_t key);
    Status deleteRows(const std::vector<std::int64_t>& keys);

private:
    TableFile() = default;
    Status writeOne(sqlite3_stmt* statement, const char* what);
    Status failure(const char* what) const;

    std::filesystem::path path_;
    std::string tableName_;
    std::vector<FileColumn> columns_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

// Moves a bad table file (with its log, if any) aside under a new name in the
// same folder and returns that name; empty when it could not be moved.
std::filesystem::path setAside(const std::filesystem::path& path);

bool validColumnName(std::string_view name);

}  // namespace ambrel::dataset
