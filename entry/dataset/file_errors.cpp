#include "file_errors.h"

#include <sqlite3.h>

namespace ambrel::dataset {
namespace {

// One text about a file and one about the files of a folder; "{}" stands
// for the quoted name.
struct Wording {
    int code;  // an extended code worded apart, or a primary one
    FileProblem problem;
    const char* aboutFile;
    const char* aboutFolder;
};

constexpr Wording kFull = {SQLITE_FULL, FileProblem::Inaccessible, "На диске нет места для файла таблицы {}.",
                           "На диске нет места для файлов таблиц в папке {}."};
constexpr Wording kBusy = {SQLITE_BUSY, FileProblem::Busy, "Файл таблицы {} занят другой программой.",
                           "Файлы таблиц в папке {} заняты другой программой."};
constexpr Wording kReadOnly = {SQLITE_READONLY, FileProblem::Inaccessible, "Файл таблицы {} доступен только для чтения.",
                               "Файлы таблиц в папке {} доступны только для чтения."};
constexpr Wording kRead = {SQLITE_IOERR_READ, FileProblem::Inaccessible, "Ошибка чтения файла таблицы {}.",
                           "Ошибка чтения файлов таблиц в папке {}."};
constexpr Wording kWrite = {SQLITE_IOERR_WRITE, FileProblem::Inaccessible, "Ошибка записи в файл таблицы {}.",
                            "Ошибка записи в файлы таблиц в папке {}."};
constexpr Wording kNotATable = {SQLITE_NOTADB, FileProblem::NotATable, "Файл {} не является файлом таблицы.",
                                "Один из файлов в папке {} не является файлом таблицы."};
constexpr Wording kKeyClash = {SQLITE_CONSTRAINT_UNIQUE, FileProblem::KeyClash,
                               "Запись с таким ключом уже есть в файле таблицы {}.",
                               "Запись с таким ключом уже есть в одном из файлов таблиц в папке {}."};
constexpr Wording kCannotOpen = {SQLITE_CANTOPEN, FileProblem::Inaccessible, "Файл таблицы {} не удаётся открыть.",
                                 "Файлы таблиц в папке {} не удаётся открыть."};

constexpr Wording kWordings[] = {
    kFull,
    kBusy,
    {SQLITE_LOCKED, kBusy.problem, kBusy.aboutFile, kBusy.aboutFolder},
    // A file only read cannot be rolled back to its last whole state.
    {SQLITE_READONLY_ROLLBACK, FileProblem::Inaccessible,
     "Файл таблицы {} записан не до конца: рядом с ним остался журнал прерванной записи.",
     "Файлы таблиц в папке {} записаны не до конца: рядом с ними остались журналы прерванной записи."},
    kReadOnly,
    kRead,
    {SQLITE_IOERR_SHORT_READ, kRead.problem, kRead.aboutFile, kRead.aboutFolder},
    kWrite,
    {SQLITE_IOERR_FSYNC, kWrite.problem, kWrite.aboutFile, kWrite.aboutFolder},
    {SQLITE_IOERR_TRUNCATE, kWrite.problem, kWrite.aboutFile, kWrite.aboutFolder},
    {SQLITE_IOERR, FileProblem::Inaccessible, "Ошибка ввода-вывода в файле таблицы {}.",
     "Ошибка ввода-вывода в файлах таблиц в папке {}."},
    kNotATable,
    {SQLITE_FORMAT, kNotATable.problem, kNotATable.aboutFile, kNotATable.aboutFolder},
    {SQLITE_ERROR, kNotATable.problem, kNotATable.aboutFile, kNotATable.aboutFolder},  // a table or column of the layout is missing
    {SQLITE_MISMATCH, kNotATable.problem, kNotATable.aboutFile, kNotATable.aboutFolder},
    {SQLITE_CORRUPT, FileProblem::Damaged, "Файл таблицы {} повреждён.", "Один из файлов таблиц в папке {} повреждён."},
    kKeyClash,
    {SQLITE_CONSTRAINT_PRIMARYKEY, kKeyClash.problem, kKeyClash.aboutFile, kKeyClash.aboutFolder},
    kCannotOpen,
    {SQLITE_PERM, kCannotOpen.problem, kCannotOpen.aboutFile, kCannotOpen.aboutFolder},
    {SQLITE_AUTH, kCannotOpen.problem, kCannotOpen.aboutFile, kCannotOpen.aboutFolder},
    {SQLITE_NOMEM, FileProblem::Inaccessible, "Не хватает памяти для работы с файлом таблицы {}.",
     "Не хватает памяти для работы с файлами таблиц в папке {}."},
};

constexpr Wording kOther = {0, FileProblem::Inaccessible, "Ошибка при работе с файлом таблицы {}.",
                            "Ошибка при работе с файлами таблиц в папке {}."};

// The extended code's own wording first, then its primary code's.
const Wording& wordingOf(int code) {
    for (const Wording& w : kWordings)
        if (w.code == code) return w;
    for (const Wording& w : kWordings)
        if (w.code == (code & 0xFF)) return w;
    return kOther;
}

std::string filled(std::string_view pattern, const std::string& name) {
    std::string text(pattern);
    if (const std::size_t at = text.find("{}"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

}  // namespace

std::string FileError::text() const { return detail.empty() ? message : message + " Подробности: " + detail + "."; }

std::string inQuotes(const std::filesystem::path& path) { return "«" + path.string() + "»"; }

FileError engineError(int code, const std::filesystem::path& place, FailedOn on) {
    const Wording& w = wordingOf(code);
    return {w.problem, filled(on == FailedOn::File ? w.aboutFile : w.aboutFolder, inQuotes(place)),
            "код ошибки SQLite " + std::to_string(code)};
}

}  // namespace ambrel::dataset
