#include "check_result.h"
#include "error_display.h"
#include "error_rows.h"
#include "file_bytes.h"
#include "file_output/system_errors.h"
#include "file_size_limit.h"
#include "nortak.h"
#include "permissions_bind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace veskor {
namespace {

const QString kFixture = QStringLiteral(FIXTURES_DIR "/errors_3e_12w.txt");

struct PositionCase {
    const char* row;
    char16_t letter;
    int line;
    int field;
};

TEST(ErrorRow, ReadsTheLetterAndThePosition) {
    const PositionCase cases[] = {
        {"А [12:5] Ошибка: Не заполнено поле", u'А', 12, 5},
        {" [1:3] Ошибка: Нарушена структура записи", u' ', 1, 3},
        {"Р [7:300] Ошибка: x", u'Р', 7, 300 % 256},           // the field is taken modulo 256
        {"Н [7:256] Ошибка: x", u'Н', 7, 0},
        {"И [x:5] Ошибка: x", u'И', 0, 5},                    // a number that does not read is 0
        {"И [5:] Ошибка: x", u'И', 5, 0},
        {"И 5:5] Ошибка: x", u'И', 0, 0},                     // no "[": no position
        {"И [5;5] Ошибка: x", u'И', 0, 0},                    // the first ":" is in the text
        {"И [5:5 Ошибка: x]", u'И', 5, 0},
        {"", u' ', 0, 0},
    };
    for (const PositionCase& c : cases) {
        const ErrorPosition p = positionOf(QString::fromUtf8(c.row));
        EXPECT_EQ(p.letter, QChar(c.letter)) << c.row;
        EXPECT_EQ(p.line, c.line) << c.row;
        EXPECT_EQ(p.field, c.field) << c.row;
    }
}

TEST(ErrorRow, FindsAnErrorOfALineAndField) {
    const ErrorIndex index({QStringLiteral("Д [5:3] Ошибка: a"), QStringLiteral("Д [6:10] Предупреждение: b"),
                            QStringLiteral("broken row"), QStringLiteral("Д [x:4] c"), QStringLiteral("Д [7:300] d"),
                            QString()});
    EXPECT_TRUE(index.hasError(3, 5));
    EXPECT_TRUE(index.hasError(10, 6));
    EXPECT_TRUE(index.hasError(300, 7));  // the number as written
    EXPECT_FALSE(index.hasError(300 % 256, 7));
    EXPECT_FALSE(index.hasError(5, 3));
    EXPECT_FALSE(index.hasError(4, 0));  // an unreadable number matches nothing
    EXPECT_FALSE(index.hasError(0, 0));
    EXPECT_FALSE(ErrorIndex().hasError(3, 5));
}

TEST(ErrorRow, CollectsTheFieldsOfALine) {
    const ErrorIndex index({QStringLiteral("И [4:3] a"), QStringLiteral("Н [5:2] b"), QStringLiteral("И [4:13] c"),
                            QStringLiteral(" [4:1] d"), QStringLiteral("И [40:3] e"), QStringLiteral("И [5:258] f")});
    EXPECT_EQ(index.lineFields(3), (QSet<int>{1, 3, 13}));
    EXPECT_EQ(index.lineFields(4), (QSet<int>{2}));  // 258 taken modulo 256
    EXPECT_TRUE(index.lineFields(0).isEmpty());
}

TEST(ErrorReport, ReadsTheFirstRowsOfAWindows1251File) {
    int error = -1;
    const auto all = readErrorRows(kFixture, 100, error);
    ASSERT_TRUE(all);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(all->size(), 15);
    EXPECT_EQ(all->front(), QStringLiteral(" [1:3] Ошибка: Нарушена структура записи"));
    EXPECT_EQ(all->back(), QStringLiteral("Д [6:2] Предупреждение: Последнее предупреждение"));

    const auto some = readErrorRows(kFixture, 7, error);
    ASSERT_TRUE(some);
    EXPECT_EQ(*some, all->mid(0, 7));

    // A report that cannot be read says why.
    EXPECT_FALSE(readErrorRows(QStringLiteral(FIXTURES_DIR "/no such report.txt"), 1, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(readErrorRows(QStringLiteral(FIXTURES_DIR), 1, error));
    EXPECT_EQ(error, EISDIR);
}

// Rows end at LF, with any CR before it; a last row needs no end, and an
// empty row stays a row.
TEST(ErrorReport, ReadsRowsWhateverTheirEnds) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("errors.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xC0 [4:2] one\r\n\r\n\xC4 [5:3] two\n\xC8 [6:4] three");
    file.close();
    int error = -1;
    const auto rows = readErrorRows(path, 10, error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (QStringList{QStringLiteral("А [4:2] one"), QString(), QStringLiteral("Д [5:3] two"),
                                  QStringLiteral("И [6:4] three")}));
}

struct ResultCase {
    double result;
    bool completed;
    int errors;
    int warnings;
    const char* failure;
};

TEST(CheckResult, SplitsErrorsAndWarnings) {
    const ResultCase cases[] = {
        {0.0, true, 0, 0, ""},
        {3.00012, true, 3, 12, ""},
        {0.00007, true, 0, 7, ""},
        {1.0, true, 1, 0, ""},
        {2.99999, true, 2, 99999, ""},
        {7955.00001, true, 7955, 1, ""},
        {-1.0, false, 0, 0, "Невозможно открыть файл\n/data/00001.txt"},
        {-2.0, false, 0, 0, "Неизвестный формат файла"},
        {-3.0, false, 0, 0, "Невозможно удалить временный файл!"},
        {-4.0, false, 0, 0, "Проверку файла не удалось завершить"},
        {-0.5, false, 0, 0, "Проверку файла не удалось завершить"},
        {std::nan(""), false, 0, 0, "Проверку файла не удалось завершить"},
    };
    // A report folder that takes files: the library's failure is told as
    // it is.
    const QTemporaryDir reports;
    for (const ResultCase& c : cases) {
        const CheckOutcome o =
            decodeCheckResult(c.result, QStringLiteral("/data/00001.txt"), reports.path(), QStringLiteral("/data"));
        EXPECT_EQ(o.completed, c.completed) << c.result;
        EXPECT_EQ(o.errors, c.errors) << c.result;
        EXPECT_EQ(o.warnings, c.warnings) << c.result;
        EXPECT_EQ(o.failure, QString::fromUtf8(c.failure)) << c.result;
    }
}

// A check that could not be completed while its report folder takes no
// files is told with why, naming the folder as the user knows it (the data
// folder, for the window's own hidden one); the folder is left as it was.
TEST(CheckResult, AnUnfinishedCheckNamesAReportFolderThatTakesNoFiles) {
    const QTemporaryDir reports;
    const QString missing = reports.filePath(QStringLiteral("gone"));
    EXPECT_EQ(decodeCheckResult(-4.0, QString(), missing + u'/', QStringLiteral("/data/")).failure,
              QStringLiteral("Проверку файла не удалось завершить\nНевозможно записать файлы отчёта в папку\n/data\n%1")
                  .arg(QString::fromStdString(fileio::reasonText(ENOENT))));
    EXPECT_EQ(decodeCheckResult(-4.0, QString(), reports.path(), QStringLiteral("/data/")).failure,
              QStringLiteral("Проверку файла не удалось завершить"));
    EXPECT_TRUE(QDir(reports.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The library's own check, whose report files cannot all be written: the
// message names the report file or the folder that refused them, as the
// user knows them, with the reason the library gave back, also where a
// trial file would go through.
TEST(CheckResult, AReportTheLibraryCannotWriteIsNamedWithWhy) {
    const QTemporaryDir reports;
    const QString folder = reports.path(), shown = QStringLiteral("/data");
    // Every line after the header is an error: the report is many times
    // the file, which is larger than the folder's trial file.
    QByteArray pack("\xC7\xC3\xCB\xC2=1.3=\r\n");  // "ЗГЛВ=1.3=" in Windows-1251
    while (pack.size() < 100 * 1024) pack += "X\r\n";
    const QString packFile = reports.filePath(QStringLiteral("00001.txt"));
    test_support::writeBytes(packFile, pack);
    const QByteArray file = QFile::encodeName(packFile), into = QFile::encodeName(folder);
    const auto checked = [&] {
        const CheckCall call = callCheck(&CHECKFILE, file.constData(), into.constData());
        return decodeCheckResult(call.result, packFile, folder, shown, call.writeError).failure;
    };
    const QString inFolder = QStringLiteral("Проверку файла не удалось завершить\n"
                                            "Невозможно записать файлы отчёта в папку\n%1\n%2");
    const QString ofFile = QStringLiteral("Проверку файла не удалось завершить\n"
                                          "Невозможно записать файл отчёта\n%1\n%2");
    const auto reason = [](int error) { return QString::fromStdString(fileio::reasonText(error)); };

    ASSERT_TRUE(
        decodeCheckResult(callCheck(&CHECKFILE, file.constData(), into.constData()).result, packFile, folder, shown)
            .completed);
    ASSERT_GT(QFileInfo(reports.filePath(QStringLiteral("errors.txt"))).size(), 2 * pack.size());
    {
        // Room for the pack's copy and the trial file, not for the report.
        const test_support::FileSizeLimit limit(pack.size() + 64 * 1024);
        EXPECT_EQ(checked(), inFolder.arg(shown, reason(EFBIG)));
    }
    for (const char* name : {"errors.txt", "errorskv.txt"}) {
        // Another user's report file: a new file goes in, this one may not
        // be written.
        const QString refused = reports.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::setPermissions(refused, QFile::ReadOwner | QFile::ReadOther));
        {
            const test_support::PermissionsBind bound;
            EXPECT_EQ(checked(), ofFile.arg(shown + u'/' + QLatin1String(name), reason(EACCES))) << name;
        }
        ASSERT_TRUE(QFile::setPermissions(refused, QFile::ReadOwner | QFile::WriteOwner));
    }
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // A report file that leads to a device that is always full.
        const QString errors = reports.filePath(QStringLiteral("errors.txt"));
        ASSERT_TRUE(QFile::remove(errors));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), errors));
        EXPECT_EQ(checked(), inFolder.arg(shown, reason(ENOSPC)));
        EXPECT_EQ(reason(ENOSPC), QStringLiteral("На диске нет места."));
        ASSERT_TRUE(QFile::remove(errors));
    }
    // A folder that takes no new file is named as before.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        const test_support::PermissionsBind bound;
        EXPECT_EQ(checked(), inFolder.arg(shown, reason(EACCES)));
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST(CheckResult, RecoversEveryWarningCount) {
    // Truncating instead of rounding loses one warning for some counts.
    for (int errors : {0, 1, 3, 250})
        for (int warnings = 0; warnings < 100000; warnings += 7) {
            const CheckOutcome o = decodeCheckResult(errors + warnings / 100000.0, QString(), QString(), QString());
            ASSERT_EQ(o.errors, errors);
            ASSERT_EQ(o.warnings, warnings);
        }
}

struct CaptionCase {
    char16_t letter;
    int field;
    const char* status;
    const char* version = "1.3";
};

TEST(FieldCaption, NamesTheFieldByItsRecordLetter) {
    const CaptionCase cases[] = {
        {u'А', 4, "ПУ-1 Фамилия"},
        {u'А', 28, "ПУ-1 Дата рождения"},
        {u'С', 7, "ПУ-2 Телефон"},
        {u'Д', 3, "ПУ-2 Инициалы: Имя"},
        {u'И', 15, "ПУ-3 Итого: Страхрвых взносов"},
        {u'Н', 5, "ПУ-3 Страхрвых взносов"},  // the program's own spelling
        {u'Н', 4, "ПУ-3 Пособий"},
        {u'Р', 7, "ПУ-3 Доп. свед.: Раб. неделя (в днях)"},
        {u'П', 4, "Наименование предриятия"},
        {u'Т', 3, "Число док. данного типа в пачке"},
        {u'С', 40, "ПУ-2 "},  // beyond the record's names
        {u'П', 2, "УНН предприятия"},
        // A "1.0" pack has no УНН: its fields are named by what they hold.
        {u'П', 2, "Регистрационный номер предприятия", "1.0"},
        {u'П', 3, "Наименование предриятия", "1.0"},
        {u'П', 1, "Тип записи", "1.0"},
        {u'А', 3, "ПУ-1 Регистрационный номер предприятия", "1.0"},
    };
    for (const CaptionCase& c : cases) {
        const auto caption = fieldCaption(QChar(c.letter), c.field, QString::fromLatin1(c.version));
        ASSERT_TRUE(caption) << c.status;
        EXPECT_EQ(caption->status, QString::fromUtf8(c.status));
        EXPECT_EQ(caption->label, u' ' + QString::fromUtf8(c.status));
    }
}

TEST(FieldCaption, ShowsNothingForTheHeaderAndStructureErrors) {
    const QString version = QStringLiteral("1.3");
    EXPECT_FALSE(fieldCaption(QChar(u' '), 1, version));
    EXPECT_FALSE(fieldCaption(QChar(u'A'), 1, version));  // a Latin letter
    EXPECT_FALSE(fieldCaption(QChar(u'Ж'), 1, version));
}

}  // namespace
}  // namespace veskor
