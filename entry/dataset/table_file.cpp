#include "table_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <strings.h>

#include "codec/cp1251.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"

namespace ambrel::dataset {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFormat = "ambrel-table";
constexpr const char* kVersion = "1";
constexpr int kMaxTextWidth = 4000;
// The files the database engine keeps beside a table file while it works.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

fs::path companion(const fs::path& path, const char* suffix) { return path.string() + suffix; }

void removeWithCompanions(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* suffix : kCompanions) fs::remove(companion(path, suffix), ec);
}

// What a database result says about a file, or about the files of a folder,
// in the user's words; the extended code where the connection holds it.
FileError errorFor(int rc, sqlite3* db, const fs::path& place, FailedOn on = FailedOn::File) {
    if (db && (sqlite3_extended_errcode(db) & 0xFF) == (rc & 0xFF)) rc = sqlite3_extended_errcode(db);
    return engineError(rc, place, on);
}

FileError damaged(const fs::path& path, std::string detail) {
    return {FileProblem::Damaged, "Файл таблицы " + inQuotes(path) + " повреждён.", std::move(detail)};
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The connection's own mutex, held for a scope (none for a connection
// opened without one).
class MutexHeld {
public:
    explicit MutexHeld(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~MutexHeld() { sqlite3_mutex_leave(mutex_); }
    MutexHeld(const MutexHeld&) = delete;
    MutexHeld& operator=(const MutexHeld&) = delete;

private:
    sqlite3_mutex* mutex_;
};

const char* sqlType(ColumnType type) {
    switch (type) {
        case ColumnType::Int16:
        case ColumnType::Int32: return "INTEGER";
        case ColumnType::Float: return "REAL";
        default: return "TEXT";
    }
}

int bindValue(sqlite3_stmt* s, int index, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return sqlite3_bind_null(s, index);
        case Value::Kind::Text: {
            const std::string utf8 = codec::toUtf8(v.asText());
            return sqlite3_bind_text(s, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        case Value::Kind::Integer: return sqlite3_bind_int64(s, index, v.asInteger());
        case Value::Kind::Real: return sqlite3_bind_double(s, index, v.asReal());
        case Value::Kind::Date: {
            const std::string iso = isoDate(v.asDate());
            return sqlite3_bind_text(s, index, iso.data(), int(iso.size()), SQLITE_TRANSIENT);
        }
        case Value::Kind::DateTime: {
            const std::string iso = isoDateTime(v.asDateTime());
            return sqlite3_bind_text(s, index, iso.data(), int(iso.size()), SQLITE_TRANSIENT);
        }
    }
    return SQLITE_MISUSE;
}

// Binds the values of every stored column except the automatic number.
int bindRow(sqlite3_stmt* s, const std::vector<FileColumn>& columns, const std::vector<Value>& values) {
    int index = 1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].type == ColumnType::AutoInc) continue;
        if (const int rc = bindValue(s, index++, values[c]); rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// Values are taken from a row as the engine holds them (sqlite3_value):
// one call into the engine a field instead of three, while readRows holds
// the connection's mutex, which makes them safe to read.
std::string_view textOf(sqlite3_value* v) {
    return std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(v)), std::size_t(sqlite3_value_bytes(v)));
}

// A value as it is stored, whatever its column: text, a number, or null.
Value storedValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT: return Value::text(codec::fromUtf8(textOf(v)));
        case SQLITE_INTEGER: return Value::integer(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return Value::real(sqlite3_value_double(v));
        default: return Value();
    }
}

// One value read from the file, checked against its column; false when it
// does not fit.
bool readValue(sqlite3_value* v, const FileColumn& column, Value& out) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        out = Value();
        return true;
    }
    switch (column.type) {
        case ColumnType::Text: {
            if (type != SQLITE_TEXT) return false;
            std::string cp1251 = codec::fromUtf8(textOf(v));
            if (cp1251.size() > std::size_t(column.width)) return false;
            out = Value::text(std::move(cp1251));
            return true;
        }
        case ColumnType::Int16:
        case ColumnType::Int32: {
            if (type != SQLITE_INTEGER) return false;
            const std::int64_t n = sqlite3_value_int64(v);
            const std::int64_t limit = column.type == ColumnType::Int16 ? 32767 : std::numeric_limits<std::int32_t>::max();
            if (n > limit || n < -limit - 1) return false;
            out = Value::integer(n);
            return true;
        }
        case ColumnType::Float:
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
            out = Value::real(sqlite3_value_double(v));
            return true;
        case ColumnType::Date: {
            const auto d = type == SQLITE_TEXT ? parseIsoDate(textOf(v)) : std::nullopt;
            if (!d) return false;
            out = Value::date(*d);
            return true;
        }
        case ColumnType::DateTime: {
            const auto d = type == SQLITE_TEXT ? parseIsoDateTime(textOf(v)) : std::nullopt;
            if (!d) return false;
            out = Value::dateTime(*d);
            return true;
        }
        case ColumnType::AutoInc: return false;  // never a column of the rows table
    }
    return false;
}

std::string columnList(const std::vector<FileColumn>& columns, const char* separator, const char* suffix) {
    std::string list;
    for (const auto& c : columns) {
        if (c.type == ColumnType::AutoInc) continue;
        if (!list.empty()) list += separator;
        list += quotedName(c.name) + suffix;
    }
    return list;
}

std::string timestamp() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

bool validColumnName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

TableFile::~TableFile() {
    if (batch_ && !lead_) rollbackBatch();
    detach();
    releaseJoining();
    finalizeWrites();
    sqlite3_close_v2(db_);
}

std::unique_ptr<TableFile> TableFile::open(const fs::path& path, bool writable, FileError& error) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        error = {FileProblem::Missing, "Файл таблицы " + inQuotes(path) + " не найден.", {}};
        return nullptr;
    }
    std::unique_ptr<TableFile> file(new TableFile);
    file->path_ = path;
    const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &file->db_, flags, nullptr);
    sqlite3* db = file->db_;
    if (rc != SQLITE_OK) {
        error = errorFor(rc, db, path);
        if (error.problem != FileProblem::Busy) error.problem = FileProblem::Inaccessible;
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    if (writable && (rc = exec(db, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) {
        error = errorFor(rc, db, path);
        return nullptr;
    }
    {
        Statement info;
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM info", -1, &info.s, nullptr);
        std::string format, version;
        while (info.s && (rc = sqlite3_step(info.s)) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 0));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 1));
            const std::string key = name ? name : "", v = value ? value : "";
            if (key == "format") format = v;
            if (key == "version") version = v;
            if (key == "table") file->tableName_ = v;
        }
        if (rc != SQLITE_DONE) {
            error = errorFor(rc, db, path);
            return nullptr;
        }
        if (format != kFormat || version != kVersion) {
            error = {FileProblem::NotATable, "Файл " + inQuotes(path) + " не является файлом таблицы этой программы.", {}};
            return nullptr;
        }
    }
    {
        Statement layout;
        rc = sqlite3_prepare_v2(db, "SELECT name, type, width FROM layout ORDER BY position", -1, &layout.s, nullptr);
        while (layout.s && (rc = sqlite3_step(layout.s)) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(layout.s, 0));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(layout.s, 1));
            FileColumn column{name ? name : "", ColumnType::Text, sqlite3_column_int(layout.s, 2)};
            const auto known = columnTypeFromName(type ? type : "");
            bool fits = known && validColumnName(column.name);
            if (known) column.type = *known;
            if (fits && column.type == ColumnType::Text) fits = column.width >= 1 && column.width <= kMaxTextWidth;
            for (const auto& other : file->columns_)
                if (fits && strcasecmp(other.name.c_str(), column.name.c_str()) == 0) fits = false;
            if (!fits) {
                error = damaged(path, "неверное описание столбца " + column.name);
                return nullptr;
            }
            if (column.type != ColumnType::Text) column.width = 0;
            file->columns_.push_back(column);
        }
        if (rc != SQLITE_DONE) {
            error = errorFor(rc, db, path);
            return nullptr;
        }
        if (file->columns_.empty()) {
            error = damaged(path, "нет столбцов");
            return nullptr;
        }
    }
    return file;
}

Status TableFile::startWriting() {
    // A file the system lets us only read would fail at the first post.
    if (sqlite3_db_readonly(db_, "main") == 1) return Status::failed(errorFor(SQLITE_READONLY, nullptr, path_).text());
    // The journal mode is chosen with the exclusive lock already set; a file
    // that still has a write-ahead log is checkpointed and left without it.
    // The lock is then taken and held.
    int rc = SQLITE_OK;
    std::string mode;
    {
        Statement journal;
        if ((rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=DELETE", -1, &journal.s, nullptr)) == SQLITE_OK &&
            (rc = sqlite3_step(journal.s)) == SQLITE_ROW) {
            mode = reinterpret_cast<const char*>(sqlite3_column_text(journal.s, 0));
            rc = SQLITE_OK;
        }
    }
    if (rc == SQLITE_OK && mode != "delete") rc = SQLITE_BUSY;  // the log could not be folded in
    // Reading the file rolled back a hot journal. Under an exclusive lock
    // SQLite keeps the journal then, its header zeroed, as it keeps one that
    // a commit stopped before it was hot, and closing leaves it on disk; such
    // a journal may name a super-journal and keep that too. Out of exclusive
    // locking SQLite deletes the journal when the file leaves a persistent
    // journal mode, only with the file locked for writing and no transaction
    // under way, so the file starts without one.
    if (rc == SQLITE_OK && (rc = exec(db_, "PRAGMA locking_mode=NORMAL")) == SQLITE_OK &&
        (rc = exec(db_, "PRAGMA journal_mode=PERSIST")) == SQLITE_OK)
        rc = exec(db_, "PRAGMA journal_mode=DELETE");
    if (rc != SQLITE_OK || (rc = exec(db_, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK ||
        (rc = exec(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
        (rc = exec(db_, "BEGIN EXCLUSIVE")) != SQLITE_OK || (rc = exec(db_, "COMMIT")) != SQLITE_OK)
        return Status::failed(errorFor(rc, db_, path_).text());
    writer_ = db_;
    return prepareWrites();
}

// The writes of the rows, on the connection that writes the file now.
Status TableFile::prepareWrites() {
    const std::string rows = quotedName(schema_) + ".rows";
    const std::string names = columnList(columns_, ", ", "");
    std::string values, sets = columnList(columns_, ", ", " = ?");
    for (const auto& c : columns_)
        if (c.type != ColumnType::AutoInc) values += values.empty() ? "?" : ", ?";
    const std::string insert = names.empty() ? "INSERT INTO " + rows + " DEFAULT VALUES"
                                             : "INSERT INTO " + rows + " (" + names + ") VALUES (" + values + ")";
    const std::string update = sets.empty() ? "UPDATE " + rows + " SET _key = _key WHERE _key = ?"
                                            : "UPDATE " + rows + " SET " + sets + " WHERE _key = ?";
    const std::string remove = "DELETE FROM " + rows + " WHERE _key = ?";
    const std::string mark = "INSERT OR REPLACE INTO " + quotedName(schema_) + ".info (key, value) VALUES ('commit', ?)";
    int rc = SQLITE_OK;
    if ((rc = sqlite3_prepare_v2(writer_, insert.c_str(), -1, &insert_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(writer_, update.c_str(), -1, &update_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(writer_, remove.c_str(), -1, &delete_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(writer_, mark.c_str(), -1, &mark_, nullptr)) != SQLITE_OK)
        return Status::failed(errorFor(rc, writer_, path_).text());
    return Status::done();
}

void TableFile::finalizeWrites() {
    for (sqlite3_stmt** s : {&insert_, &update_, &delete_, &mark_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

FileError TableFile::readRows(const RowSink& sink) {
    std::string sql = "SELECT _key";
    for (const auto& c : columns_)
        if (c.type != ColumnType::AutoInc) sql += ", " + quotedName(c.name);
    sql += " FROM " + quotedName(schema_) + ".rows ORDER BY _key";
    Statement select;
    sqlite3* db = writer_ ? writer_ : db_;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &select.s, nullptr);
    std::vector<Value> values(columns_.size());
    std::vector<int> misfits;
    const MutexHeld held(db);
    while (select.s && (rc = sqlite3_step(select.s)) == SQLITE_ROW) {
        const std::int64_t key = sqlite3_column_int64(select.s, 0);
        misfits.clear();
        int index = 1;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (columns_[c].type == ColumnType::AutoInc) {
                values[c] = Value::integer(key);
                continue;
            }
            sqlite3_value* stored = sqlite3_column_value(select.s, index);
            if (!readValue(stored, columns_[c], values[c])) {
                values[c] = storedValue(stored);
                misfits.push_back(int(c));
            }
            ++index;
        }
        sink(key, values, misfits);
    }
    if (rc != SQLITE_DONE) return errorFor(rc, db, path_);
    return {};
}

// A failure of the whole transaction: in a batch that files joined, the
// engine does not tell which of them failed (any of their journals, or the
// journal that ties them), so the folder that holds them all is named.
FileError TableFile::transactionError(int rc, bool overJoined) const {
    if (!overJoined || joining_.empty()) return errorFor(rc, writer_, path_);
    std::error_code ec;
    fs::path folder = fs::absolute(path_, ec).parent_path();
    for (const TableFile* file : joining_) {
        const fs::path other = fs::absolute(file->path_, ec);
        while (std::mismatch(folder.begin(), folder.end(), other.begin(), other.end()).first != folder.end())
            folder = folder.parent_path();
    }
    return errorFor(rc, writer_, folder, FailedOn::Folder);
}

// A statement writes this file alone, whatever batch it is in.
Status TableFile::failure(const char* what, int rc) const { return failure(what, errorFor(rc, writer_, path_), Landed::No); }

Status TableFile::failure(const char* what, const FileError& error, Landed landed) {
    const char* outcome = landed == Landed::Yes ? " Изменение всё же сохранено в файле."
                          : landed == Landed::No ? " Изменение не сохранено."
                                                 : " Сохранено ли изменение в файле, узнать не удалось.";
    return Status::failed(FileError{error.problem, "Не удалось " + std::string(what) + ". " + error.message + outcome,
                                    error.detail}
                              .text(),
                          error.problem == FileProblem::KeyClash ? Status::Cause::KeyClash : Status::Cause::Other);
}

// Runs the steps as one transaction: all of them are in the file when it
// returns done, none of them otherwise (unless savedDespiteFailure).
Status TableFile::inTransaction(const char* what, const std::function<Status()>& steps) {
    savedAnyway_ = outcomeUnknown_ = false;
    if (batch_) return batchOpen() ? steps() : batchBroken();
    // Deferred: the files attached to the same connection stay out of it.
    if (const int rc = exec(writer_, "BEGIN"); rc != SQLITE_OK) return failure(what, rc);
    Status result = steps();
    if (result.ok()) return commit(what);
    if (!sqlite3_get_autocommit(writer_)) exec(writer_, "ROLLBACK");
    return result;
}

namespace {

// A mark no other commit of this process or another one writes.
std::string nextMark() {
    static const std::string run = [] {
        std::uint64_t r = 0;
        sqlite3_randomness(sizeof r, &r);
        return std::to_string(r);
    }();
    static std::uint64_t count = 0;
    return run + "-" + std::to_string(++count);
}

}  // namespace

// Commits the open transaction. A commit can be reported failed after it
// reached the file, when only a sync after its commit point failed: a mark
// written with it, read back once the transaction is over, tells which.
Status TableFile::commit(const char* what) {
    savedAnyway_ = outcomeUnknown_ = false;
    const std::string mark = nextMark();
    sqlite3_bind_text(mark_, 1, mark.c_str(), int(mark.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(mark_);
    sqlite3_reset(mark_);
    sqlite3_clear_bindings(mark_);
    if (rc == SQLITE_DONE) rc = exec(writer_, "COMMIT");
    if (rc == SQLITE_DONE || rc == SQLITE_OK) return Status::done();
    // The extended code, before the rollback replaces it.
    const FileError error = transactionError(rc, batch_);
    if (!sqlite3_get_autocommit(writer_)) exec(writer_, "ROLLBACK");
    const Landed landed = markFound(mark);
    savedAnyway_ = landed == Landed::Yes;
    outcomeUnknown_ = landed == Landed::Unknown;
    return failure(what, error, landed);
}

TableFile::Landed TableFile::markFound(const std::string& mark) const {
    Statement read;
    const std::string sql = "SELECT value FROM " + quotedName(schema_) + ".info WHERE key = 'commit'";
    if (sqlite3_prepare_v2(writer_, sql.c_str(), -1, &read.s, nullptr) != SQLITE_OK) return Landed::Unknown;
    const int rc = sqlite3_step(read.s);
    if (rc == SQLITE_DONE) return Landed::No;
    if (rc != SQLITE_ROW) return Landed::Unknown;
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(read.s, 0));
    return value && mark == value ? Landed::Yes : Landed::No;
}

// Inside a batch the steps join its transaction, which must still be open:
// after a failure SQLite may have ended it, and a later write would then
// stand on its own.
bool TableFile::batchOpen() const { return !sqlite3_get_autocommit(writer_); }

Status TableFile::batchBroken() const {
    return Status::failed("Изменения файла таблицы " + inQuotes(path_) + " прерваны ошибкой. Изменение не сохранено.");
}

// Files stay attached to the connection of the batch they last joined,
// their writes going through it, until another batch wants them otherwise:
// opening and syncing their journals anew for every batch would cost more
// than the batch itself.
Status TableFile::beginBatch(const std::vector<TableFile*>& joining, bool onDisk) {
    const auto busy = [](const TableFile* file) {
        return Status::failed("Изменения файла таблицы " + inQuotes(file->path_) + " уже собираются.");
    };
    if (batch_) return busy(this);
    if (joining.size() > kMaxJoining) return Status::failed("Слишком много таблиц в одной записи.");
    for (TableFile* file : joining)
        if (file->batch_ || file == this) return busy(file);
    if (lead_) leave();
    for (TableFile* member : std::vector<TableFile*>(joining_))
        if (std::find(joining.begin(), joining.end(), member) == joining.end()) member->leave();
    for (TableFile* file : joining) {
        if (file->lead_ == this) continue;
        if (file->lead_) file->detach();  // straight on to this connection
        file->releaseJoining();
        if (Status s = file->join(*this); !s.ok()) return s;
    }
    // The safety level may be changed only between transactions.
    unsynced_ = !onDisk && joining_.empty() && exec(writer_, "PRAGMA synchronous=OFF") == SQLITE_OK;
    // Every file is locked for writing at once, so that a busy one is found
    // before anything is written.
    if (const int rc = exec(writer_, "BEGIN IMMEDIATE"); rc != SQLITE_OK) {
        rollbackBatch();
        return failure("начать запись", transactionError(rc, true), Landed::No);
    }
    batch_ = true;
    for (TableFile* file : joining_) file->batch_ = true;
    return Status::done();
}

Status TableFile::commitBatch() {
    if (!batch_ || lead_) return Status::done();
    Status result = batchOpen() ? commit("сохранить изменения") : batchBroken();
    rollbackBatch();
    return result;
}

void TableFile::rollbackBatch() {
    if (lead_) return;
    if (!sqlite3_get_autocommit(writer_)) exec(writer_, "ROLLBACK");
    if (unsynced_) exec(writer_, "PRAGMA synchronous=FULL");
    unsynced_ = false;
    batch_ = false;
    for (TableFile* file : joining_) file->batch_ = false;
}

// The file gives up its own lock and is attached to the lead's connection
// under the first free name, and its writes go through it.
Status TableFile::join(TableFile& lead) {
    if (!writer_) return Status::failed("Файл таблицы " + inQuotes(path_) + " открыт только для чтения.");
    std::string schema;
    for (int n = 1; schema.empty(); ++n) {
        const std::string name = "j" + std::to_string(n);
        if (std::none_of(lead.joining_.begin(), lead.joining_.end(), [&](const TableFile* f) { return f->schema_ == name; }))
            schema = name;
    }
    finalizeWrites();
    // Out of exclusive locking, a read ends by letting the file go.
    int rc = exec(db_, "PRAGMA locking_mode=NORMAL");
    if (rc == SQLITE_OK) rc = exec(db_, "SELECT 1 FROM info LIMIT 1");
    Statement attach;
    const std::string name = quotedName(schema);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(lead.db_, ("ATTACH DATABASE ?1 AS " + name).c_str(), -1, &attach.s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(attach.s, 1, path_.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(attach.s);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    const bool attached = rc == SQLITE_OK;
    if (rc == SQLITE_OK && (rc = exec(lead.db_, ("PRAGMA " + name + ".locking_mode=EXCLUSIVE").c_str())) == SQLITE_OK &&
        (rc = exec(lead.db_, ("PRAGMA " + name + ".journal_mode=DELETE").c_str())) == SQLITE_OK)
        rc = exec(lead.db_, ("PRAGMA " + name + ".synchronous=FULL").c_str());
    sqlite3* failedOn = attached ? lead.db_ : db_;
    if (rc == SQLITE_OK) {
        lead_ = &lead;
        lead.joining_.push_back(this);
        writer_ = lead.db_;
        schema_ = schema;
        if (Status s = prepareWrites(); !s.ok()) return s;
        return Status::done();
    }
    const Status failed = Status::failed(errorFor(rc, failedOn, path_).text());
    if (attached) exec(lead.db_, ("DETACH DATABASE " + name).c_str());
    leave();
    return failed;
}

// Off the lead's connection, and its writes with it.
void TableFile::detach() {
    if (!lead_) return;
    finalizeWrites();
    exec(lead_->db_, ("DETACH DATABASE " + quotedName(schema_)).c_str());
    std::erase(lead_->joining_, this);
    lead_ = nullptr;
    batch_ = false;
    writer_ = db_;
    schema_ = "main";
}

// Back on its own connection, the file takes its lock again and holds it.
void TableFile::leave() {
    detach();
    finalizeWrites();
    exec(db_, "PRAGMA locking_mode=EXCLUSIVE");
    // A file taken meanwhile is taken again by the next write, or refused then.
    if (exec(db_, "BEGIN EXCLUSIVE") == SQLITE_OK) exec(db_, "COMMIT");
    (void)prepareWrites();
}

void TableFile::releaseJoining() {
    while (!joining_.empty()) joining_.back()->leave();
}

// Runs a bound statement that must change exactly one row.
Status TableFile::changeOne(sqlite3_stmt* statement, const char* what) {
    const int rc = sqlite3_step(statement);
    Status result;
    if (rc != SQLITE_DONE) result = failure(what, rc);
    else if (sqlite3_changes(writer_) != 1)
        result = Status::failed("Записи нет в файле таблицы " + inQuotes(path_) + ". Изменение не сохранено.");
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}

Status TableFile::insertRow(const std::vector<Value>& values, std::int64_t& key) {
    const char* what = "добавить запись";
    Status s = inTransaction(what, [&] {
        if (const int rc = bindRow(insert_, columns_, values); rc != SQLITE_OK) return failure(what, rc);
        Status one = changeOne(insert_, what);
        if (one.ok()) key = sqlite3_last_insert_rowid(writer_);
        return one;
    });
    return s;
}

Status TableFile::updateRow(std::int64_t key, const std::vector<Value>& values) {
    bool given = false;
    return updateRows([&](std::int64_t& k, std::vector<Value>& v) {
        if (given) return false;
        given = true;
        k = key;
        v = values;
        return true;
    });
}

Status TableFile::updateRows(const RowSource& rows) {
    const char* what = "изменить запись";
    const int count = sqlite3_bind_parameter_count(update_);
    return inTransaction(what, [&] {
        std::int64_t key = 0;
        std::vector<Value> values(columns_.size());
        while (rows(key, values)) {
            int rc = bindRow(update_, columns_, values);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int64(update_, count, key);
            if (rc != SQLITE_OK) return failure(what, rc);
            if (Status s = changeOne(update_, what); !s.ok()) return s;
        }
        return Status::done();
    });
}

Status TableFile::deleteRow(std::int64_t key) { return deleteRows({key}); }

Status TableFile::deleteRows(const std::vector<std::int64_t>& keys) {
    const char* what = keys.size() == 1 ? "удалить запись" : "удалить записи";
    return inTransaction(what, [&] {
        for (std::int64_t key : keys) {
            if (const int rc = sqlite3_bind_int64(delete_, 1, key); rc != SQLITE_OK) return failure(what, rc);
            if (Status s = changeOne(delete_, what); !s.ok()) return s;
        }
        return Status::done();
    });
}

Status TableFile::create(const fs::path& path, const std::string& tableName, const std::vector<FileColumn>& columns,
                         const RowSource& rows) {
    for (const auto& c : columns)
        if (!validColumnName(c.name)) return Status::failed("Недопустимое имя столбца " + c.name + ".");
    // A file that is there is written anew, never said to be missing.
    std::error_code ec;
    const char* headline = fs::exists(path, ec) ? "Не удалось перезаписать файл таблицы " : "Не удалось создать файл таблицы ";
    const fs::path temp = fs::path(path.string() + ".new");
    removeWithCompanions(temp);
    sqlite3* db = nullptr;
    const auto fail = [&](const FileError& error) {
        const std::string message = headline + inQuotes(path) + ". " + error.text();
        sqlite3_close_v2(db);
        removeWithCompanions(temp);
        return Status::failed(message);
    };
    // The new file is made here, not by the engine, which would only say
    // that it cannot open it: the system tells why, naming a folder that
    // may not be written in. The engine takes the empty file as a new one.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        return fail({FileProblem::Inaccessible, fileio::reasonMakingIn(fs::absolute(temp, ec).parent_path(), error), {}});
    }
    ::close(fd);
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const auto failOn = [&](int code) { return fail(errorFor(code, db, path)); };
    const auto failed = [&] { return failOn(sqlite3_extended_errcode(db)); };
    if (rc != SQLITE_OK) return failOn(rc);

    std::string create = "CREATE TABLE rows (_key INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& c : columns)
        if (c.type != ColumnType::AutoInc) create += std::string(", ") + quotedName(c.name) + " " + sqlType(c.type);
    create += ")";
    if ((rc = exec(db, "PRAGMA journal_mode=MEMORY")) != SQLITE_OK || (rc = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
        (rc = exec(db, "BEGIN")) != SQLITE_OK ||
        (rc = exec(db, "CREATE TABLE info (key TEXT PRIMARY KEY, value TEXT NOT NULL)")) != SQLITE_OK ||
        (rc = exec(db, "CREATE TABLE layout (position INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                       "type TEXT NOT NULL, width INTEGER NOT NULL)")) != SQLITE_OK ||
        (rc = exec(db, create.c_str())) != SQLITE_OK)
        return failOn(rc);
    {
        Statement info, layout;
        if (sqlite3_prepare_v2(db, "INSERT INTO info (key, value) VALUES (?, ?)", -1, &info.s, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "INSERT INTO layout (position, name, type, width) VALUES (?, ?, ?, ?)", -1,
                               &layout.s, nullptr) != SQLITE_OK)
            return failed();
        const std::pair<const char*, std::string> entries[] = {{"format", kFormat}, {"version", kVersion}, {"table", tableName}};
        for (const auto& [key, value] : entries) {
            sqlite3_bind_text(info.s, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_text(info.s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(info.s) != SQLITE_DONE) return failed();
            sqlite3_reset(info.s);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string type(columnTypeName(columns[i].type));
            sqlite3_bind_int(layout.s, 1, int(i));
            sqlite3_bind_text(layout.s, 2, columns[i].name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(layout.s, 3, type.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(layout.s, 4, columns[i].type == ColumnType::Text ? columns[i].width : 0);
            if (sqlite3_step(layout.s) != SQLITE_DONE) return failed();
            sqlite3_reset(layout.s);
        }
    }
    if (rows) {
        const std::string names = columnList(columns, ", ", "");
        std::string values = "?";
        for (const auto& c : columns)
            if (c.type != ColumnType::AutoInc) values += ", ?";
        const std::string sql = "INSERT INTO rows (_key" + (names.empty() ? "" : ", " + names) + ") VALUES (" + values + ")";
        Statement insert;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert.s, nullptr) != SQLITE_OK) return failed();
        std::int64_t key = 0;
        std::vector<Value> row(columns.size());
        while (rows(key, row)) {
            sqlite3_bind_int64(insert.s, 1, key);
            int index = 2;
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (columns[c].type != ColumnType::AutoInc && bindValue(insert.s, index++, row[c]) != SQLITE_OK)
                    return failed();
            if (sqlite3_step(insert.s) != SQLITE_DONE) return failed();
            sqlite3_reset(insert.s);
        }
    }
    if (exec(db, "COMMIT") != SQLITE_OK) return failed();
    if (sqlite3_close(db) != SQLITE_OK) return failed();
    db = nullptr;
    for (const char* suffix : kCompanions)
        if (fs::remove(companion(path, suffix), ec); ec)
            return fail({FileProblem::Inaccessible, "Старый журнал таблицы не удаётся удалить. " + fileio::reasonText(ec), {}});
    fs::rename(temp, path, ec);
    if (ec)
        return fail({FileProblem::Inaccessible,
                     "Новый файл не удаётся поставить на место прежнего. " + fileio::reasonText(ec), {}});
    (void)fileio::syncToDisk(path.parent_path());
    return Status::done();
}

// The table file and those of its companions that exist, each with its name
// under the new base name.
std::vector<std::pair<fs::path, fs::path>> setMembers(const fs::path& path, const fs::path& aside) {
    std::vector<std::pair<fs::path, fs::path>> members = {{path, aside}};
    for (const char* suffix : kCompanions) {
        std::error_code ec;
        if (fs::exists(companion(path, suffix), ec)) members.emplace_back(companion(path, suffix), companion(aside, suffix));
    }
    return members;
}

fs::path setAside(const fs::path& path) {
    const std::string base = path.string() + ".damaged-" + timestamp();
    fs::path aside = base;
    const auto taken = [](const fs::path& name) {
        std::error_code ec;
        if (fs::exists(name, ec)) return true;
        for (const char* suffix : kCompanions)
            if (fs::exists(companion(name, suffix), ec)) return true;
        return false;
    };
    for (int n = 2; taken(aside); ++n) aside = base + "-" + std::to_string(n);
    const auto members = setMembers(path, aside);
    const fs::path folder = path.parent_path();

    // Every member gets its new name as a second link while the old names
    // still hold the set; then the old names go, the table file first, so
    // that what an interruption leaves under the old name is at most a stale
    // companion, which creating a table removes.
    std::size_t linked = 0;
    while (linked < members.size() && ::link(members[linked].first.c_str(), members[linked].second.c_str()) == 0) ++linked;
    std::error_code ec;
    if (linked == members.size()) {
        (void)fileio::syncToDisk(folder);
        if (fs::remove(path, ec); !ec) {
            for (std::size_t i = 1; i < members.size(); ++i) fs::remove(members[i].first, ec);
            (void)fileio::syncToDisk(folder);
            return aside;
        }
    }
    for (std::size_t i = 0; i < linked; ++i) fs::remove(members[i].second, ec);
    if (linked == members.size()) return {};

    // A file system without links: the same order by renaming.
    fs::rename(path, aside, ec);
    if (ec) return {};
    for (std::size_t i = 1; i < members.size(); ++i) fs::rename(members[i].first, members[i].second, ec);
    (void)fileio::syncToDisk(folder);
    return aside;
}

bool setsAside(FileProblem problem) { return problem == FileProblem::Damaged || problem == FileProblem::NotATable; }

}  // namespace ambrel::dataset
