#include "dbf_table.h"

#include <shapefil.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ambrel::imports {
namespace {

// shapelib reports through plain function pointers: the file to open and
// the last error of the opening or read under way live here.
thread_local std::string tOpening;
thread_local std::string tLastError;

// shapelib derives the name it opens from the one given (".dbf" or ".DBF",
// then a code-page file beside it); the file found is opened whatever the
// case of its name, read-only, and nothing else is.
SAFile openFound(const char* name, const char*) {
    const std::size_t n = std::strlen(name);
    if (n < 4 || strcasecmp(name + n - 4, ".dbf") != 0) return nullptr;
    return reinterpret_cast<SAFile>(std::fopen(tOpening.c_str(), "rb"));
}

void keepError(const char* message) { tLastError = message ? message : ""; }

// The library's own (English) words on a failure, marked as a detail after
// the program's message; nothing when it said nothing.
std::string libraryDetail() {
    std::string_view said = tLastError;
    while (!said.empty() && (said.back() == '.' || std::isspace(static_cast<unsigned char>(said.back()))))
        said.remove_suffix(1);
    return said.empty() ? std::string() : " (подробности: " + std::string(said) + ")";
}

DBFHandle handleOf(void* h) { return static_cast<DBFHandle>(h); }

// Why a file would not open, in the user's words where they are known.
std::string openFailure(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "нет права на его чтение";
        case ENOENT: return "файла нет";
        default: return std::strerror(error);
    }
}

}  // namespace

std::unique_ptr<DbfTable> DbfTable::open(const std::filesystem::path& path, std::string& error) {
    // A folder opens for reading like a file here; its reads would fail.
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
        error = "это папка, а не файл таблицы";
        return nullptr;
    }
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        error = "файл не открывается: " + openFailure(errno);
        return nullptr;
    }
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openFound;
    hooks.Error = keepError;
    tOpening = path.string();
    tLastError.clear();
    const DBFHandle h = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (!h) {
        error = "файл не является таблицей DBF" + libraryDetail();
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
            error = "файл не является таблицей DBF (неверное описание поля " + std::to_string(i + 1) + ")";
            return nullptr;
        }
        table->offsets_.push_back(offset);
        offset += field.width;
        table->fields_.push_back(std::move(field));
    }
    if (table->fields_.empty() || table->records_ < 0) {
        error = "файл не является таблицей DBF (нет полей)";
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
    tLastError.clear();
    record_ = static_cast<const char*>(DBFReadTuple(handleOf(handle_), record));
    if (!record_) {
        error = "запись " + std::to_string(record + 1) + " из " + std::to_string(records_) +
                " не читается, файл повреждён или обрезан" + libraryDetail();
        return false;
    }
    return true;
}

std::string_view DbfTable::raw(int field) const {
    if (!record_ || field < 0 || field >= int(fields_.size())) return {};
    return {record_ + offsets_[std::size_t(field)], std::size_t(fields_[std::size_t(field)].width)};
}

}  // namespace ambrel::imports
