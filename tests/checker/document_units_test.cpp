#include "codec/cp1251.h"
#include "document_file.h"
#include "field_access.h"
#include "file_bytes.h"
#include "watchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veskor {
namespace {

using test_support::readBytes;
using test_support::writeBytes;

QString fixture(const char* name) {
    return QStringLiteral(FIXTURES_DIR "/") + QLatin1String(name);
}

struct FieldCase {
    const char* line;
    int field;
    FieldMode mode;
    const char* expected;
};

TEST(GetField, TakesTheFieldBetweenSeparators) {
    const FieldCase cases[] = {
        {"ЗГЛВ=1.3=", 1, FieldMode::AsWritten, "ЗГЛВ"},
        {"ЗГЛВ=1.3=", 2, FieldMode::AsWritten, "1.3"},
        {"ЗГЛВ=1.3=", 3, FieldMode::AsWritten, ""},
        {"ЗГЛВ=1.3", 2, FieldMode::AsWritten, "1.3"},  // no closing separator
        {"ЗГЛВ=1.3", 3, FieldMode::AsWritten, ""},
        {"ЗГЛВ", 1, FieldMode::AsWritten, "ЗГЛВ"},     // a line without "=" is one field
        {"ЗГЛВ", 2, FieldMode::AsWritten, ""},
        {"A=B=C=", 9, FieldMode::AsWritten, ""},       // past the last field
        {"A==C=", 2, FieldMode::AsWritten, ""},        // a field with no text
        {"", 1, FieldMode::AsWritten, ""},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(fieldOf(QString::fromUtf8(c.line), c.field, c.mode), QString::fromUtf8(c.expected))
            << c.line << " field " << c.field;
}

TEST(GetField, ModesEmptyABlankOrAZero) {
    const FieldCase cases[] = {
        {"ДВИЖ= =0=", 2, FieldMode::AsWritten, " "},
        {"ДВИЖ= =0=", 2, FieldMode::Blank, ""},
        {"ДВИЖ= =0=", 2, FieldMode::Zero, " "},
        {"ДВИЖ= =0=", 3, FieldMode::Zero, ""},
        {"ДВИЖ= =0=", 3, FieldMode::Blank, "0"},
        {"ДВИЖ=  =00=", 2, FieldMode::Blank, "  "},  // only exactly one blank
        {"ДВИЖ=  =00=", 3, FieldMode::Zero, "00"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(fieldOf(QString::fromUtf8(c.line), c.field, c.mode), QString::fromUtf8(c.expected))
            << c.line << " field " << c.field << " mode " << int(c.mode);
}

TEST(GetField, DropsTheUnitBrackets) {
    EXPECT_EQ(fieldOf(QStringLiteral("<ПУ-3=И="), 1), QStringLiteral("ПУ-3"));
    EXPECT_EQ(fieldOf(QStringLiteral("СТАЖ=01/01/2004=5=>"), 3), QStringLiteral("5"));
    EXPECT_EQ(fieldOf(QStringLiteral("СТАЖ=01/01/2004=5=>"), 4), QString());  // the ">" is no value
    EXPECT_EQ(fieldOf(QStringLiteral("<<A=>>="), 1), QStringLiteral("<A"));   // one of each only
    EXPECT_EQ(fieldOf(QStringLiteral("<<A=>>="), 2), QStringLiteral(">"));
}

TEST(FormatVersion, TakesOnlyAKnownVersion) {
    EXPECT_EQ(versionFromHeader(QStringLiteral("ЗГЛВ=1.2="), QStringLiteral("1.3")), QStringLiteral("1.2"));
    EXPECT_EQ(versionFromHeader(QStringLiteral("ЗГЛВ=1.0"), QStringLiteral("1.3")), QStringLiteral("1.0"));
    EXPECT_EQ(versionFromHeader(QStringLiteral("ЗГЛВ=1.7="), QStringLiteral("1.2")), QStringLiteral("1.2"));
    EXPECT_EQ(versionFromHeader(QStringLiteral("ЗГЛВ= 1.1="), QStringLiteral("1.2")), QStringLiteral("1.2"));
    EXPECT_EQ(versionFromHeader(QString(), QStringLiteral("1.3")), QStringLiteral("1.3"));
}

class LoadDocument : public ::testing::Test {
protected:
    QString copy() const { return dir.filePath(QStringLiteral("file.tmp")); }
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

TEST_F(LoadDocument, KeepsAWindows1251FileAsItIs) {
    const LoadedDocument loaded = loadDocument(fixture("pack_1251.txt"), copy());
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(readBytes(copy()), readBytes(fixture("pack_1251.txt")));
    ASSERT_EQ(loaded.lines.size(), 6);
    EXPECT_EQ(loaded.lines[0], QStringLiteral("ЗГЛВ=1.2="));
    EXPECT_EQ(loaded.lines[4], QStringLiteral("ДВИЖ=ПЕТРОВ=ПЁТР=ПЕТРОВИЧ=1234567A001PB1=01/02/2004=01= = = ="));
    EXPECT_EQ(loaded.nulLine, 0);
}

TEST_F(LoadDocument, TellsTheRecordOfEveryLine) {
    using packfile::Record;
    writeBytes(file("pack.txt"), QByteArray::fromStdString(codec::fromUtf8(
                                     "ЗГЛВ=1.3=\r\n<ПАЧК=1=\r\nТИПД=ПУ-3=1=>\r\n<ПУ-3=И=\r\nНЧСЛ=1=\r\nНЧСЛ=2=\r\n"
                                     "СТАЖ=01/01/2023=>\r\nпу-3=\r\n\r\nЧТО-ТО=\r\n")));
    const LoadedDocument loaded = loadDocument(file("pack.txt"), copy());
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    const frames::LineRecord expected[] = {Record::Header,  Record::Pack,    Record::DocType,   Record::Pu3,
                                           Record::Accrual, Record::Accrual, Record::Seniority, std::nullopt,
                                           std::nullopt,    std::nullopt};
    ASSERT_EQ(loaded.records.lineCount(), int(std::size(expected)));
    for (int line = 0; line < int(std::size(expected)); ++line)
        EXPECT_EQ(loaded.records.recordAt(line), expected[line]) << "line " << line;
    EXPECT_EQ(loaded.records.runStart(5, {Record::Accrual, Record::Seniority}), 4);
    EXPECT_EQ(loaded.records.runEnd(4, Record::Accrual), 6);
    EXPECT_EQ(loaded.records.runEnd(3, Record::Accrual), 3);
}

// The file is read up to its first NUL character, as the check reads it,
// and the line where it stands is told.
TEST_F(LoadDocument, TellsTheLineOfANulCharacter) {
    const struct {
        QByteArray bytes;
        int nulLine;
        int lines;
    } cases[] = {
        {QByteArray("\xC7\xC3\xCB\xC2=1.3=\r\n\xCF\xC0\xD7\xCA=\r\nAB\0CD\r\nEF\r\n", 29), 3, 3},
        {QByteArray("\xC7\xC3\xCB\xC2=1.3=\0\r\nAB\r\n", 16), 1, 1},
        {QByteArray("\xC7\xC3\xCB\xC2=1.3=\r\n\0", 12), 2, 1},
        {QByteArray("\xC7\xC3\xCB\xC2=\r\r\n\n\0\n", 11), 4, 3},
        {QByteArray("\x87\x83\x8B\x82=1.3=\nAB\n\0", 14), 3, 2},  // CP866
    };
    for (const auto& c : cases) {
        writeBytes(file("nul.txt"), c.bytes);
        const LoadedDocument loaded = loadDocument(file("nul.txt"), copy());
        ASSERT_EQ(loaded.status, LoadStatus::Loaded) << c.bytes.toHex().data();
        EXPECT_EQ(loaded.nulLine, c.nulLine) << c.bytes.toHex().data();
        EXPECT_EQ(loaded.lines.size(), c.lines) << c.bytes.toHex().data();
        EXPECT_EQ(loaded.records.lineCount(), c.lines) << c.bytes.toHex().data();
    }
}

TEST_F(LoadDocument, ConvertsACp866FileLineByLine) {
    const LoadedDocument loaded = loadDocument(fixture("pack_866.txt"), copy());
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    // The copy is the Windows-1251 twin, with the same number of lines.
    EXPECT_EQ(readBytes(copy()), readBytes(fixture("pack_1251.txt")));
    EXPECT_EQ(loaded.lines, loadDocument(fixture("pack_1251.txt"), copy()).lines);
}

TEST_F(LoadDocument, EndsEveryConvertedLineWithCrLf) {
    // "ЗГЛВ=" in CP866, lines ended by LF and by CR, an empty line kept.
    writeBytes(file("lf.txt"), QByteArray("\x87\x83\x8B\x82=1.3=\n\n\x8F\x80\x97\x8A=\r"));
    const LoadedDocument loaded = loadDocument(file("lf.txt"), copy());
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(readBytes(copy()), QByteArray("\xC7\xC3\xCB\xC2=1.3=\r\n\r\n\xCF\xC0\xD7\xCA=\r\n"));
    EXPECT_EQ(loaded.lines, (QStringList{QStringLiteral("ЗГЛВ=1.3="), QString(), QStringLiteral("ПАЧК=")}));
}

TEST_F(LoadDocument, RejectsAFirstLineInNeitherCodePage) {
    const QByteArray starts[] = {
        "",                                    // an empty file
        "<\xC7\xC3\xCB\xC2=1.3=\r\n",          // a bracket before the tag
        " \xC7\xC3\xCB\xC2=1.3=\r\n",          // a blank before the tag
        "\xE7\xE3\xEB\xE2=1.3=\r\n",           // the tag in lower case
        "\xEF\xBB\xBF\xC7\xC3\xCB\xC2=1.3=",   // a byte-order mark
        "\x87\x83\x8B\x82 =1.3=\r\n",          // CP866 needs the "=" right after the tag
    };
    for (const QByteArray& start : starts) {
        writeBytes(file("bad.txt"), start);
        writeBytes(copy(), "the copy of an earlier file");
        EXPECT_EQ(loadDocument(file("bad.txt"), copy()).status, LoadStatus::UnknownFormat) << start.toHex().data();
        EXPECT_FALSE(QFile::exists(copy())) << "the earlier copy is gone";
    }
}

TEST_F(LoadDocument, ReportsAFileThatCannotBeOpened) {
    writeBytes(copy(), "the copy of an earlier file");
    EXPECT_EQ(loadDocument(file("missing.txt"), copy()).status, LoadStatus::CannotOpen);
    EXPECT_TRUE(QFile::exists(copy()));
}

// The most memory the process has held so far, in kilobytes.
long peakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A pipe would keep the load waiting for a writer, a device would never
// end: both are refused at once as files that cannot be opened.
TEST_F(LoadDocument, RefusesAPipeOrADeviceAtOnce) {
    const QString pipe = file("pack.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = file("00017.txt");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    writeBytes(copy(), "the copy of an earlier file");
    const long before = peakMemory();
    for (const QString& name : {pipe, device}) {
        const test_support::Watchdog limit(std::chrono::seconds(20), "loading " + name.toStdString());
        EXPECT_EQ(loadDocument(name, copy()).status, LoadStatus::CannotOpen) << name.toStdString();
    }
    EXPECT_LT(peakMemory() - before, 64 * 1024) << "kilobytes taken";
    EXPECT_EQ(readBytes(copy()), QByteArray("the copy of an earlier file"));
}

TEST_F(LoadDocument, ReplacesAWriteProtectedCopy) {
    writeBytes(copy(), "old");
    QFile(copy()).setPermissions(QFileDevice::ReadOwner);
    ASSERT_EQ(loadDocument(fixture("pack_1251.txt"), copy()).status, LoadStatus::Loaded);
    EXPECT_EQ(readBytes(copy()), readBytes(fixture("pack_1251.txt")));
}

TEST_F(LoadDocument, StopsWhenTheEarlierCopyCannotBeDeleted) {
    // A folder of that name cannot be removed as a file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("file.tmp/inside")));
    EXPECT_EQ(loadDocument(fixture("pack_1251.txt"), copy()).status, LoadStatus::CannotDeleteCopy);
}

// The copy's folder is the window's own, hidden: a copy that cannot be
// written there is told why without naming it.
TEST_F(LoadDocument, ACopyThatCannotBeWrittenIsToldWithoutItsFolder) {
    const LoadedDocument loaded = loadDocument(fixture("pack_1251.txt"), file("gone/file.tmp"));
    EXPECT_EQ(loaded.status, LoadStatus::CannotWriteCopy);
    EXPECT_EQ(loaded.failure, QStringLiteral("Файл или папка не найдены."));
}

// The copy opened, by its own name or another way to it, is the file
// checked: the load leaves it as it was, in either code page, and so the
// file does not look changed after it was read.
TEST_F(LoadDocument, TheCopyOpenedIsLeftAsItIs) {
    const QString link = file("link.txt");
    const QString relative = dir.filePath(QStringLiteral("sub/../file.tmp"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const char* pack : {"pack_1251.txt", "pack_866.txt"}) {
        for (const QString& opened : {copy(), link, relative}) {
            SCOPED_TRACE(std::string(pack) + " opened as " + opened.toStdString());
            QFile::remove(link);
            writeBytes(copy(), readBytes(fixture(pack)));
            ASSERT_EQ(::link(QFile::encodeName(copy()).constData(), QFile::encodeName(link).constData()), 0);
            const std::optional<FileIdentity> before = identityOf(copy());
            const LoadedDocument loaded = loadDocument(opened, copy());
            ASSERT_EQ(loaded.status, LoadStatus::Loaded);
            EXPECT_EQ(loaded.identity, before);
            EXPECT_EQ(identityOf(opened), before);
            EXPECT_EQ(readBytes(copy()), readBytes(fixture(pack)));
            EXPECT_EQ(loaded.lines, loadDocument(fixture("pack_1251.txt"), file("other.tmp")).lines);
        }
    }
}

TEST_F(LoadDocument, SavesTheCopyUnderANewName) {
    ASSERT_EQ(loadDocument(fixture("pack_866.txt"), copy()).status, LoadStatus::Loaded);
    QString why;
    ASSERT_TRUE(saveCopy(copy(), fixture("pack_866.txt"), file("saved.txt"), &why));
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(readBytes(file("saved.txt")), readBytes(fixture("pack_1251.txt")));

    writeBytes(file("existing.txt"), "something else");
    ASSERT_TRUE(saveCopy(copy(), fixture("pack_866.txt"), file("existing.txt"), &why));
    EXPECT_EQ(readBytes(file("existing.txt")), readBytes(fixture("pack_1251.txt")));
}

TEST_F(LoadDocument, ASaveThatFailsLeavesTheTargetAlone) {
    ASSERT_EQ(loadDocument(fixture("pack_1251.txt"), copy()).status, LoadStatus::Loaded);
    QString why;
    EXPECT_FALSE(saveCopy(copy(), fixture("pack_1251.txt"), dir.filePath(QStringLiteral("no such folder/saved.txt")), &why));
    EXPECT_EQ(why, QStringLiteral("Папка «%1» не найдена.").arg(dir.filePath(QStringLiteral("no such folder"))));
    // A copy that cannot be read is named by the file it was taken of.
    EXPECT_FALSE(saveCopy(file("no copy.tmp"), fixture("pack_1251.txt"), file("saved.txt"), &why));
    EXPECT_EQ(why, QStringLiteral("Не удаётся прочитать временный файл «%1».").arg(fixture("pack_1251.txt")));
    EXPECT_FALSE(QFile::exists(file("saved.txt")));
}

TEST_F(LoadDocument, RemovesTheCopy) {
    writeBytes(copy(), "old");
    QFile(copy()).setPermissions(QFileDevice::ReadOwner);
    EXPECT_TRUE(removeCopy(copy()));
    EXPECT_FALSE(QFile::exists(copy()));
    EXPECT_TRUE(removeCopy(copy()));  // nothing to remove
}

}  // namespace
}  // namespace veskor
