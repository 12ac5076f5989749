#include "table_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <strings.h>

#include "codec/cp1251.h"

namespace ambrel::dataset {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFormat = "ambrel-table";
constexpr const char* kVersion = "1";
constexpr int kMaxTextWidth = 4000;

std::string inQuotes(const fs::path& path) { return "«" + path.string() + "»"; }

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

// A database error that shows the file's content is not a table of ours.
bool contentProblem(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // a table or column of the layout is missing
        case SQLITE_MISMATCH:
            return true;
        default:
            return false;
    }
}

FileError errorFor(int rc, sqlite3* db, const fs::path& path) {
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
        return {FileProblem::Unreadable, "Файл таблицы " + inQuotes(path) + " занят другой программой."};
    if (contentProblem(rc))
        return {FileProblem::NotATable,
                "Файл " + inQuotes(path) + " повреждён или не является файлом таблицы (" + detail + ")."};
    return {FileProblem::Unreadable, "Не удаётся прочитать файл таблицы " + inQuotes(path) + ": " + detail + "."};
}

FileError damaged(const fs::path& path, const std::string& detail) {
    return {FileProblem::NotATable, "Файл " + inQuotes(path) + " повреждён или не является файлом таблицы (" + detail + ")."};
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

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

// One value read from the file, checked against its column.
bool readValue(sqlite3_stmt* s, int index, const FileColumn& column, Value& out) {
    const int type = sqlite3_column_type(s, index);
    if (type == SQLITE_NULL) {
        out = Value();
        return true;
    }
    const auto text = [&] {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, index)),
                                std::size_t(sqlite3_column_bytes(s, index)));
    };
    switch (column.type) {
        case ColumnType::Text: {
            if (type != SQLITE_TEXT) return false;
            std::string cp1251 = codec::fromUtf8(text());
            if (cp1251.size() > std::size_t(column.width)) return false;
            out = Value::text(cp1251);
            return true;
        }
        case ColumnType::Int16:
        case ColumnType::Int32: {
            if (type != SQLITE_INTEGER) return false;
            const std::int64_t v = sqlite3_column_int64(s, index);
            const std::int64_t limit = column.type == ColumnType::Int16 ? 32767 : std::numeric_limits<std::int32_t>::max();
            if (v > limit || v < -limit - 1) return false;
            out = Value::integer(v);
            return true;
        }
        case ColumnType::Float:
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
            out = Value::real(sqlite3_column_double(s, index));
            return true;
        case ColumnType::Date: {
            const auto d = type == SQLITE_TEXT ? parseIsoDate(text()) : std::nullopt;
            if (!d) return false;
            out = Value::date(*d);
            return true;
        }
        case ColumnType::DateTime: {
            const auto d = type == SQLITE_TEXT ? parseIsoDateTime(text()) : std::nullopt;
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
    sqlite3_finalize(insert_);
    sqlite3_finalize(update_);
    sqlite3_finalize(delete_);
    sqlite3_close_v2(db_);
}

std::unique_ptr<TableFile> TableFile::open(const fs::path& path, bool writable, FileError& error) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        error = {FileProblem::Missing, "Файл таблицы " + inQuotes(path) + " не найден."};
        return nullptr;
    }
    std::unique_ptr<TableFile> file(new TableFile);
    file->path_ = path;
    const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &file->db_, flags, nullptr);
    sqlite3* db = file->db_;
    if (rc != SQLITE_OK) {
        error = errorFor(rc, db, path);
        error.problem = FileProblem::Unreadable;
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
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 0));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 1));
            const std::string v = value ? value : "";
            if (key == "format") format = v;
            if (key == "version") version = v;
            if (key == "table") file->tableName_ = v;
        }
        if (rc != SQLITE_DONE) {
            error = errorFor(rc, db, path);
            return nullptr;
        }
        if (format != kFormat || version != kVersion) {
            error = damaged(path, "нет описания таблицы этой программы");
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
    // The log mode is chosen with the exclusive lock already set, so the log
    // needs no shared-memory file; the lock is then taken and held.
    int rc;
    if ((rc = exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK || (rc = exec(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
        (rc = exec(db_, "BEGIN EXCLUSIVE")) != SQLITE_OK || (rc = exec(db_, "COMMIT")) != SQLITE_OK)
        return Status::failed(errorFor(rc, db_, path_).message);
    const std::string names = columnList(columns_, ", ", "");
    std::string values, sets = columnList(columns_, ", ", " = ?");
    for (const auto& c : columns_)
        if (c.type != ColumnType::AutoInc) values += values.empty() ? "?" : ", ?";
    const std::string insert = names.empty() ? "INSERT INTO rows DEFAULT VALUES"
                                             : "INSERT INTO rows (" + names + ") VALUES (" + values + ")";
    const std::string update = sets.empty() ? "UPDATE rows SET _key = _key WHERE _key = ?"
                                            : "UPDATE rows SET " + sets + " WHERE _key = ?";
    if ((rc = sqlite3_prepare_v2(db_, insert.c_str(), -1, &insert_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, update.c_str(), -1, &update_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM rows WHERE _key = ?", -1, &delete_, nullptr)) != SQLITE_OK)
        return Status::failed(errorFor(rc, db_, path_).message);
    return Status::done();
}

bool TableFile::readRows(const RowSink& sink, FileError& error) {
    std::string sql = "SELECT _key";
    for (const auto& c : columns_)
        if (c.type != ColumnType::AutoInc) sql += ", " + quotedName(c.name);
    sql += " FROM rows ORDER BY _key";
    Statement select;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &select.s, nullptr);
    std::vector<Value> values(columns_.size());
    while (select.s && (rc = sqlite3_step(select.s)) == SQLITE_ROW) {
        const std::int64_t key = sqlite3_column_int64(select.s, 0);
        int index = 1;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (columns_[c].type == ColumnType::AutoInc) {
                values[c] = Value::integer(key);
                continue;
            }
            if (!readValue(select.s, index++, columns_[c], values[c])) {
                error = damaged(path_, "значение столбца " + columns_[c].name + " в записи " + std::to_string(key) +
                                           " не подходит к столбцу");
                return false;
            }
        }
        sink(key, values);
    }
    if (rc != SQLITE_DONE) {
        error = errorFor(rc, db_, path_);
        return false;
    }
    return true;
}

Status TableFile::failure(const char* what) const {
    return Status::failed("Не удалось " + std::string(what) + " в файле таблицы " + inQuotes(path_) + ": " +
                          sqlite3_errmsg(db_) + ". Изменение не сохранено.");
}

Status TableFile::writeOne(sqlite3_stmt* statement, const char* what) {
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        sqlite3_reset(statement);
        return failure(what);
    }
    const int rc = sqlite3_step(statement);
    const bool changed = rc == SQLITE_DONE && sqlite3_changes(db_) == 1;
    Status result;
    if (rc != SQLITE_DONE) result = failure(what);
    else if (!changed) result = Status::failed("Записи нет в файле таблицы " + inQuotes(path_) + ". Изменение не сохранено.");
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result.ok() && exec(db_, "COMMIT") != SQLITE_OK) result = failure(what);
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return result;
}

Status TableFile::insertRow(const std::vector<Value>& values, std::int64_t& key) {
    if (bindRow(insert_, columns_, values) != SQLITE_OK) return failure("добавить запись");
    Status s = writeOne(insert_, "добавить запись");
    if (s.ok()) key = sqlite3_last_insert_rowid(db_);
    return s;
}

Status TableFile::updateRow(std::int64_t key, const std::vector<Value>& values) {
    const int count = sqlite3_bind_parameter_count(update_);
    if (bindRow(update_, columns_, values) != SQLITE_OK || sqlite3_bind_int64(update_, count, key) != SQLITE_OK)
        return failure("изменить запись");
    return writeOne(update_, "изменить запись");
}

Status TableFile::deleteRow(std::int64_t key) {
    if (sqlite3_bind_int64(delete_, 1, key) != SQLITE_OK) return failure("удалить запись");
    return writeOne(delete_, "удалить запись");
}

Status TableFile::deleteRows(const std::vector<std::int64_t>& keys) {
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return failure("удалить записи");
    Status result;
    for (std::int64_t key : keys) {
        if (sqlite3_bind_int64(delete_, 1, key) != SQLITE_OK) {
            result = failure("удалить записи");
            break;
        }
        const int rc = sqlite3_step(delete_);
        const bool changed = rc == SQLITE_DONE && sqlite3_changes(db_) == 1;
        if (rc != SQLITE_DONE) result = failure("удалить записи");
        else if (!changed) result = Status::failed("Записи нет в файле таблицы " + inQuotes(path_) + ". Изменение не сохранено.");
        sqlite3_reset(delete_);
        sqlite3_clear_bindings(delete_);
        if (!result.ok()) break;
    }
    if (result.ok() && exec(db_, "COMMIT") != SQLITE_OK) result = failure("удалить записи");
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return result;
}

Status TableFile::create(const fs::path& path, const std::string& tableName, const std::vector<FileColumn>& columns,
                         const RowSource& rows) {
    for (const auto& c : columns)
        if (!validColumnName(c.name)) return Status::failed("Недопустимое имя столбца " + c.name + ".");
    const fs::path temp = fs::path(path.string() + ".new");
    std::error_code ec;
    fs::remove(temp, ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const auto fail = [&](const std::string& detail) {
        const std::string message = "Не удалось создать файл таблицы " + inQuotes(path) + ": " + detail + ".";
        sqlite3_close_v2(db);
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Status::failed(message);
    };
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));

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
        return fail(sqlite3_errmsg(db));
    {
        Statement info, layout;
        if (sqlite3_prepare_v2(db, "INSERT INTO info (key, value) VALUES (?, ?)", -1, &info.s, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "INSERT INTO layout (position, name, type, width) VALUES (?, ?, ?, ?)", -1,
                               &layout.s, nullptr) != SQLITE_OK)
            return fail(sqlite3_errmsg(db));
        const std::pair<const char*, std::string> entries[] = {{"format", kFormat}, {"version", kVersion}, {"table", tableName}};
        for (const auto& [key, value] : entries) {
            sqlite3_bind_text(info.s, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_text(info.s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(info.s) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
            sqlite3_reset(info.s);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string type(columnTypeName(columns[i].type));
            sqlite3_bind_int(layout.s, 1, int(i));
            sqlite3_bind_text(layout.s, 2, columns[i].name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(layout.s, 3, type.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(layout.s, 4, columns[i].type == ColumnType::Text ? columns[i].width : 0);
            if (sqlite3_step(layout.s) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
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
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert.s, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
        std::int64_t key = 0;
        std::vector<Value> row(columns.size());
        while (rows(key, row)) {
            sqlite3_bind_int64(insert.s, 1, key);
            int index = 2;
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (columns[c].type != ColumnType::AutoInc && bindValue(insert.s, index++, row[c]) != SQLITE_OK)
                    return fail(sqlite3_errmsg(db));
            if (sqlite3_step(insert.s) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
            sqlite3_reset(insert.s);
        }
    }
    if (exec(db, "COMMIT") != SQLITE_OK) return fail(sqlite3_errmsg(db));
    if (sqlite3_close(db) != SQLITE_OK) return fail(sqlite3_errmsg(db));
    db = nullptr;
    fs::rename(temp, path, ec);
    if (ec) return fail(ec.message());
    syncFolder(path.parent_path());
    return Status::done();
}

fs::path setAside(const fs::path& path) {
    const std::string base = path.string() + ".damaged-" + timestamp();
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path log = path.string() + suffix;
        if (fs::exists(log, ec)) fs::rename(log, aside.string() + suffix, ec);
    }
    syncFolder(path.parent_path());
    return aside;
}

}  // namespace ambrel::dataset
