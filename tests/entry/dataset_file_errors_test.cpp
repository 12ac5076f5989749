// The words a user reads for each failure of the database engine that can
// reach them: about one table file, or about the table files of a folder;
// Russian throughout, the engine's code kept by its number in the details.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "dataset/file_errors.h"
#include "russian_text.h"

using namespace ambrel::dataset;

namespace {

TEST(FileErrorsTest, EachCodeAUserCanMeetHasItsRussianWords) {
    const struct {
        int code;
        FileProblem problem;
        const char* aboutFile;
        const char* aboutFolder;
    } cases[] = {
        {SQLITE_FULL, FileProblem::Inaccessible, "На диске нет места для файла таблицы «OPER/T.cds».",
         "На диске нет места для файлов таблиц в папке «OPER»."},
        {SQLITE_READONLY, FileProblem::Inaccessible, "Файл таблицы «OPER/T.cds» доступен только для чтения.",
         "Файлы таблиц в папке «OPER» доступны только для чтения."},
        {SQLITE_READONLY_ROLLBACK, FileProblem::Inaccessible,
         "Файл таблицы «OPER/T.cds» записан не до конца: рядом с ним остался журнал прерванной записи.",
         "Файлы таблиц в папке «OPER» записаны не до конца: рядом с ними остались журналы прерванной записи."},
        {SQLITE_BUSY, FileProblem::Busy, "Файл таблицы «OPER/T.cds» занят другой программой.",
         "Файлы таблиц в папке «OPER» заняты другой программой."},
        {SQLITE_LOCKED, FileProblem::Busy, "Файл таблицы «OPER/T.cds» занят другой программой.",
         "Файлы таблиц в папке «OPER» заняты другой программой."},
        {SQLITE_BUSY_SNAPSHOT, FileProblem::Busy, "Файл таблицы «OPER/T.cds» занят другой программой.",
         "Файлы таблиц в папке «OPER» заняты другой программой."},
        {SQLITE_IOERR_WRITE, FileProblem::Inaccessible, "Ошибка записи в файл таблицы «OPER/T.cds».",
         "Ошибка записи в файлы таблиц в папке «OPER»."},
        {SQLITE_IOERR_FSYNC, FileProblem::Inaccessible, "Ошибка записи в файл таблицы «OPER/T.cds».",
         "Ошибка записи в файлы таблиц в папке «OPER»."},
        {SQLITE_IOERR_SHORT_READ, FileProblem::Inaccessible, "Ошибка чтения файла таблицы «OPER/T.cds».",
         "Ошибка чтения файлов таблиц в папке «OPER»."},
        {SQLITE_IOERR_DELETE, FileProblem::Inaccessible, "Ошибка ввода-вывода в файле таблицы «OPER/T.cds».",
         "Ошибка ввода-вывода в файлах таблиц в папке «OPER»."},
        {SQLITE_NOTADB, FileProblem::NotATable, "Файл «OPER/T.cds» не является файлом таблицы.",
         "Один из файлов в папке «OPER» не является файлом таблицы."},
        {SQLITE_CORRUPT, FileProblem::Damaged, "Файл таблицы «OPER/T.cds» повреждён.",
         "Один из файлов таблиц в папке «OPER» повреждён."},
        {SQLITE_CORRUPT_INDEX, FileProblem::Damaged, "Файл таблицы «OPER/T.cds» повреждён.",
         "Один из файлов таблиц в папке «OPER» повреждён."},
        {SQLITE_CONSTRAINT_UNIQUE, FileProblem::KeyClash, "Запись с таким ключом уже есть в файле таблицы «OPER/T.cds».",
         "Запись с таким ключом уже есть в одном из файлов таблиц в папке «OPER»."},
        {SQLITE_CONSTRAINT_NOTNULL, FileProblem::Inaccessible, "Ошибка при работе с файлом таблицы «OPER/T.cds».",
         "Ошибка при работе с файлами таблиц в папке «OPER»."},
        {SQLITE_CANTOPEN, FileProblem::Inaccessible, "Файл таблицы «OPER/T.cds» не удаётся открыть.",
         "Файлы таблиц в папке «OPER» не удаётся открыть."},
        {SQLITE_NOMEM, FileProblem::Inaccessible, "Не хватает памяти для работы с файлом таблицы «OPER/T.cds».",
         "Не хватает памяти для работы с файлами таблиц в папке «OPER»."},
    };
    for (const auto& c : cases) {
        const std::string detail = "код ошибки SQLite " + std::to_string(c.code);
        const FileError file = engineError(c.code, "OPER/T.cds");
        EXPECT_EQ(file.problem, c.problem) << c.code;
        EXPECT_EQ(file.message, c.aboutFile);
        EXPECT_EQ(file.text(), std::string(c.aboutFile) + " Подробности: " + detail + ".");
        EXPECT_TRUE(saysInRussian(file.text()));
        const FileError folder = engineError(c.code, "OPER", FailedOn::Folder);
        EXPECT_EQ(folder.problem, c.problem) << c.code;
        EXPECT_EQ(folder.text(), std::string(c.aboutFolder) + " Подробности: " + detail + ".");
    }
}

}  // namespace
