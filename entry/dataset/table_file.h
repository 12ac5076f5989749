// A table's file: one SQLite database that holds the table's own column list
// and its rows. Every write is one transaction, durable on disk when it
// returns (rollback journal, full sync), and once it has returned the file
// itself holds every committed row: a copy of the file alone is the whole
// table. A batch may span several files and then commits in all of them or
// in none. While the file is open this program holds it exclusively; at rest
// the table is that one file. Values are always bound as parameters; the
// only names put into SQL are column names that passed the identifier check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_errors.h"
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

// Rows handed to and from a file: the storage key and one value per file
// column (the automatic number column carries the key itself). A value that
// does not fit its file column comes as it is stored (text or number; null
// when it is neither) and its column is listed in misfits.
using RowSink = std::function<void(std::int64_t key, std::vector<Value>& values, const std::vector<int>& misfits)>;
using RowSource = std::function<bool(std::int64_t& key, std::vector<Value>& values)>;

class TableFile {
public:
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Opens an existing file and reads its description. Nothing is written
    // until startWriting, so a file found to be bad is left as it was.
    static std::unique_ptr<TableFile> open(const std::filesystem::path& path, bool writable, FileError& error);
    // Takes the file for this process (rollback journal, full sync,
    // exclusive lock held until closing) and prepares the writes. A file
    // left with a write-ahead log takes the log's rows in first; a journal
    // left beside it, rolled back or never hot, is deleted.
    Status startWriting();

    // Writes a complete new file beside the path and moves it into place only
    // when it is whole, so the path never holds a half-written table. Any
    // journal or log left under the path's name goes first: it belongs to an
    // earlier file and must never be played into the new one.
    static Status create(const std::filesystem::path& path, const std::string& tableName,
                         const std::vector<FileColumn>& columns, const RowSource& rows = {});

    const std::filesystem::path& path() const { return path_; }
    const std::string& tableName() const { return tableName_; }
    const std::vector<FileColumn>& columns() const { return columns_; }

    // Every row in key order.
    FileError readRows(const RowSink& sink);

    // One transaction each. A failure leaves the file as it was, unless
    // savedDespiteFailure says that the commit reached the file all the same.
    Status insertRow(const std::vector<Value>& values, std::int64_t& key);
    Status updateRow(std::int64_t key, const std::vector<Value>& values);
    Status updateRows(const RowSource& rows);
    Status deleteRow(std::int64_t key);
    Status deleteRows(const std::vector<std::int64_t>& keys);

    // Writes until commitBatch go into one transaction: none of them is on
    // disk before the commit, and rollbackBatch undoes them all. A write that
    // fails inside a batch leaves it to be rolled back. The files given join
    // the transaction: they are attached to this file's connection, their
    // writes go through it, and they commit with this file as one, so that
    // even a program stopped half-way leaves every file with all of the
    // batch or none of it. They stay attached after the batch until another
    // batch wants them otherwise. Commit and roll back on this file.
    // `onDisk` false: a batch of this file alone is committed without
    // waiting for the disk (see Batch).
    Status beginBatch(const std::vector<TableFile*>& joining = {}, bool onDisk = true);
    Status commitBatch();
    void rollbackBatch();
    bool inBatch() const { return batch_; }
    // At most this many files join one batch.
    static constexpr std::size_t kMaxJoining = 9;

    // Whether the last commit that was reported failed reached the file all
    // the same (a sync after the commit point failed): the change is saved,
    // with every file of its batch.
    bool savedDespiteFailure() const { return savedAnyway_; }
    // Whether that commit could not be read back: it may have reached the
    // file or not.
    bool outcomeUnknown() const { return outcomeUnknown_; }
private:
    TableFile() = default;
    enum class Landed { Yes, No, Unknown };
    Status inTransaction(const char* what, const std::function<Status()>& steps);
    Status commit(const char* what);
    Landed markFound(const std::string& mark) const;
    Status changeOne(sqlite3_stmt* statement, const char* what);
    Status failure(const char* what, int rc) const;
    static Status failure(const char* what, const FileError& error, Landed landed);
    FileError transactionError(int rc, bool overJoined) const;
    bool batchOpen() const;
    Status batchBroken() const;
    Status prepareWrites();
    void finalizeWrites();
    Status join(TableFile& lead);
    void detach();
    void leave();
    void releaseJoining();

    std::filesystem::path path_;
    std::string tableName_;
    std::vector<FileColumn> columns_;
    sqlite3* db_ = nullptr;        // the file's own connection
    sqlite3* writer_ = nullptr;    // the connection its writes go through
    std::string schema_ = "main";  // the file's name on that connection
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* mark_ = nullptr;
    bool batch_ = false;
    bool savedAnyway_ = false;
    bool unsynced_ = false;  // the batch under way commits without waiting for the disk
    bool outcomeUnknown_ = false;
    TableFile* lead_ = nullptr;        // the file whose connection this one is attached to
    std::vector<TableFile*> joining_;  // the files attached to this one's connection
};

// Moves a bad table file together with its journal and log files aside
// under a new name in the same folder and returns that name; empty when it
// could not be moved. Where the file system has links, the set appears whole
// under the new name before it leaves the old one, so an interruption never
// splits it; what it leaves under the old name at most is a stale companion,
// which creating a table removes.
std::filesystem::path setAside(const std::filesystem::path& path);

// Whether a file with this problem is set aside rather than left alone.
bool setsAside(FileProblem problem);

bool validColumnName(std::string_view name);

}  // namespace ambrel::dataset
