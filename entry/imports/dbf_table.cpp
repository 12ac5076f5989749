#include "dbf_table.h"

#include <shapefil.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_output/system_errors.h"

namespace ambrel::imports {
namespace {

// shapelib reports through plain function pointers: the file to open and
// the system's error met by the opening or read under way live here.
thread_local std::string tOpening;
thread_local int tReadError = 0;

// shapelib derives the name it opens from the one given (".dbf" or ".DBF",
// then a code-page file beside it); the file found is opened whatever the
// case of its name, read-only, and nothing else is.
SAFile openFound(const char* name, const char*) {
    const std::size_t n = std::strlen(name);
    if (n < 4 || strcasecmp(name + n - 4, ".dbf") != 0) return nullptr;
    return reinterpret_cast<SAFile>(std::fopen(tOpening.c_str(), "rb"));
}

// A read that comes short has met the file's end (a file cut short) or a
// failure of the disk; only the stream can tell which, so the system's
// error is kept for the message.
SAOffset readKeepingError(void* buffer, SAOffset size, SAOffset count, SAFile file) {
    std::FILE* stream = reinterpret_cast<std::FILE*>(file);
    const std::size_t got = std::fread(buffer, size, count, stream);
    if (got < count && std::ferror(stream)) tReadError = errno != 0 ? errno : EIO;
    return got;
}

// The library's own words are English; what went wrong is told from the
// reads instead.
void ignoreLibraryMessage(const char*) {}

DBFHandle handleOf(void* h) { return static_cast<DBFHandle>(h); }

}  // namespace

std::unique_ptr<DbfTable> DbfTable::open(const std::filesystem::path& path, std::string& error) {
    // A folder opens for reading like a file here; its reads would fail.
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
        error = "это папка, а не файл таблицы.";
        return nullptr;
    }
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        error = "файл не открывается. " + fileio::reasonText(errno);
        return nullptr;
    }
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openFound;
    hooks.FRead = readKeepingError;
    hooks.Error = ignoreLibraryMessage;
    tOpening = path.string();
    tReadError = 0;
    const DBFHandle h = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (!h) {
        error = tReadError != 0 ? "файл не читается. " + fileio::reasonText(tReadError) : "файл не является таблицей DBF.";
        return nullptr;
    }
    std::unique_ptr<DbfTable> table(new DbfTable);
    table->handle_ = h;
    table->records_ = DBFGetRecordCount(h);
    int offset = 1;  // after the deletion mark
    for (int i = 0; i < DBFGetFieldCount(h); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DbfField field;
        DBFGetFieldInfo(h, i, name, &field.width, &field.decimals);
        field.name = name;
        field.type = DBFGetNativeFieldType(h, i);
        if (field.name.empty() || field.width <= 0) {
            error = "файл не является таблицей DBF (неверное описание поля " + std::to_string(i + 1) + ").";
            return nullptr;
        }
        table->offsets_.push_back(offset);
        offset += field.width;
        table->fields_.push_back(std::move(field));
    }
    if (table->fields_.empty() || table->records_ < 0) {
        error = "файл не является таблицей DBF (нет полей).";
        return nullptr;
    }
    return table;
}

DbfTable::~DbfTable() {
    if (handle_) DBFClose(handleOf(handle_));
}

int fieldIndex(const std::vector<DbfField>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.size() == name.size() && strncasecmp(fields[i].name.data(), name.data(), name.size()) == 0)
            return int(i);
    return -1;
}

bool DbfTable::read(int record, std::string& error) {
    tReadError = 0;
    record_ = static_cast<const char*>(DBFReadTuple(handleOf(handle_), record));
    if (!record_) {
        const std::string which = "запись " + std::to_string(record + 1) + " из " + std::to_string(records_) + " не читается";
        error = tReadError != 0 ? which + ". " + fileio::reasonText(tReadError) : which + ": файл обрезан.";
        return false;
    }
    return true;
}

std::string_view DbfTable::raw(int field) const {
    if (!record_ || field < 0 || field >= int(fields_.size())) return {};
    return {record_ + offsets_[std::size_t(field)], std::size_t(fields_[std::size_t(field)].width)};
}

}  // namespace ambrel::imports
