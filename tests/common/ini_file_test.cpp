/*
 * Checks ini::IniFile against files written byte for byte in a temporary folder. It covers reading
 * keys, saving changes in place, and the failures that a read or a save reports. Several tests set
 * up a condition that lasts only for a scope (a size limit, a permissions helper, another user's
 * link). They then check that a failed save leaves the original bytes unchanged.
 */
#include "ini/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "permissions_bind.h"
#include "planted_links.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void write(const QByteArray& text) { test_support::writeBytes(path, text); }
    QByteArray contents() const { return test_support::readBytes(path); }

    // dir is declared before path, so the folder already exists when path's initializer asks it
    // for a file name; swapping the two members would take a name from an unconstructed folder.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("test.ini"));
};

TEST_F(IniFileTest, ReadsKeysOfASection) {
    // Section and key names match without regard to case. Values lose their surrounding blanks,
    // and both CRLF and LF end a line. An empty value is present but empty, unlike a missing key,
    // which tests false.
    write("; comment\r\n[MAIN]\r\n  Key = value with blanks  \r\nEmpty=\r\n[Other]\r\nKey=other\n");
    const ini::IniFile file(path);
    EXPECT_EQ(file.value(QStringLiteral("MAIN"), QStringLiteral("Key")), QStringLiteral("value with blanks"));
    EXPECT_EQ(file.value(QStringLiteral("main"), QStringLiteral("KEY")), QStringLiteral("value with blanks"));
    EXPECT_EQ(file.value(QStringLiteral("MAIN"), QStringLiteral("Empty")), QString());
    EXPECT_EQ(file.value(QStringLiteral("Other"), QStringLiteral("Key")), QStringLiteral("other"));
    EXPECT_FALSE(file.value(QStringLiteral("MAIN"), QStringLiteral("Missing")));
    EXPECT_FALSE(file.value(QStringLiteral("Missing"), QStringLiteral("Key")));
    EXPECT_EQ(file.value(QStringLiteral("MAIN"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, AMissingFileReadsAsEmpty) {
    EXPECT_FALSE(ini::readValue(path, QStringLiteral("MAIN"), QStringLiteral("Key")));
}

// Another user's link at the settings file's name is none of this user's
// settings: the file it names is not read, and a save replaces the link.
TEST_F(IniFileTest, AnotherUsersLinkIsNotReadAsSettings) {
    const QString mine = dir.filePath(QStringLiteral("mine.txt"));
    test_support::writeBytes(mine, "[MAIN]\r\nKey=private\r\n");
    // The test is skipped where the helper cannot make the link belong to another user.
    if (!test_support::plantOthersLink(mine, path)) GTEST_SKIP() << "only root may give a link to another user";
    ini::IniFile file(path);
    EXPECT_FALSE(file.value(QStringLiteral("MAIN"), QStringLiteral("Key")));
    // The link is treated as no file at all rather than as a read failure, so a later save is not
    // refused.
    EXPECT_TRUE(file.readFailure().isEmpty());
    file.setValue(QStringLiteral("MAIN"), QStringLiteral("A"), QStringLiteral("1"));
    ASSERT_TRUE(file.save());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contents(), QByteArray("[MAIN]\r\nA=1\r\n"));
    EXPECT_EQ(test_support::readBytes(mine), QByteArray("[MAIN]\r\nKey=private\r\n"));
}

// What is no file under the name is told, and never waited on or read
// without end.
TEST_F(IniFileTest, ANameThatIsNoFileIsToldAndNotWaitedOn) {
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& target : {QStringLiteral("/dev/zero"), pipe}) {
        SCOPED_TRACE(target.toStdString());
        // The previous link is removed first, since a link cannot be made over a name that is
        // already taken.
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
        const ini::IniFile file(path);
        // Constructing the file must return for both targets, a device that never ends and a pipe
        // that would block an open, and each reports the same failure.
        EXPECT_EQ(file.readFailure(), QStringLiteral("Файл не удаётся прочитать. Устройство недоступно."));
    }
}

TEST_F(IniFileTest, WritesInPlaceAndKeepsEverythingElse) {
    write("; comment\r\n[MAIN]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nA=x\r\n");
    ini::IniFile file(path);
    // Setting b in main rewrites the existing B line where it stands, keeping the file's own
    // spelling of the section and key.
    file.setValue(QStringLiteral("main"), QStringLiteral("b"), QStringLiteral("20"));
    // A new key goes after the section's last key, ahead of the blank line that closes it. Its
    // text is stored in the file's code page and reads back as the same letters.
    file.setValue(QStringLiteral("MAIN"), QStringLiteral("C"), QStringLiteral("Ёж"));
    // A section that does not exist is added at the end of the file, and a line break inside a
    // value becomes a space.
    file.setValue(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("line\nbreak"));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(contents(), QByteArray("; comment\r\n[MAIN]\r\nA=1\r\nB=20\r\nC=\xA8\xE6\r\n\r\n[Other]\r\nA=x\r\n"
                                     "[New]\r\nK=line break\r\n"));
    EXPECT_EQ(ini::readValue(path, QStringLiteral("MAIN"), QStringLiteral("C")), QStringLiteral("Ёж"));
}

TEST_F(IniFileTest, ReportsAFileThatCannotBeWritten) {
    ini::IniFile file(dir.filePath(QStringLiteral("missing folder/test.ini")));
    file.setValue(QStringLiteral("MAIN"), QStringLiteral("A"), QStringLiteral("1"));
    QString why;
    EXPECT_FALSE(file.save(&why));
    EXPECT_EQ(why, QStringLiteral("Папка «%1» не найдена.").arg(dir.filePath(QStringLiteral("missing folder"))));
}

// A full disk leaves the old file whole, and says so.
TEST_F(IniFileTest, AFileThatCannotBeWrittenWholeStaysAsItWas) {
    // This is over 4000 bytes, far beyond the 100-byte limit below, so the new content cannot be
    // written whole.
    const QByteArray before = "[MAIN]\r\nA=1\r\n" + QByteArray(4096, ';') + "\r\n";
    write(before);
    ini::IniFile file(path);
    file.setValue(QStringLiteral("MAIN"), QStringLiteral("A"), QStringLiteral("2"));
    QString why;
    {
        const test_support::FileSizeLimit full(100);
        EXPECT_FALSE(file.save(&why));
    }
    EXPECT_EQ(why, QStringLiteral("Превышен наибольший допустимый размер файла."));
    EXPECT_EQ(contents(), before);
}

// Its keys would be lost if it were written from what could be read: nothing.
TEST_F(IniFileTest, AFileThatIsThereButCannotBeReadIsNeverWritten) {
    write("[MAIN]\r\nKept=1\r\n");
    // The file is write-only: it exists but cannot be opened for reading.
    QFile::setPermissions(path, QFile::WriteOwner);
    {
        const test_support::PermissionsBind bound;
        ini::IniFile file(path);
        EXPECT_EQ(file.readFailure(), QStringLiteral("Файл не удаётся прочитать. Нет прав доступа."));
        EXPECT_FALSE(file.value(QStringLiteral("MAIN"), QStringLiteral("Kept")));
        file.setValue(QStringLiteral("MAIN"), QStringLiteral("Other"), QStringLiteral("2"));
        QString why;
        // The save is refused because the read failed, and its reason repeats the read failure
        // before saying the file was left alone.
        EXPECT_FALSE(file.save(&why));
        EXPECT_EQ(why, QStringLiteral("Файл не удаётся прочитать. Нет прав доступа. "
                                      "Чтобы его содержимое не пропало, он не перезаписан."));
    }
    // Read permission is restored before the bytes are compared, so the comparison can open the
    // file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(contents(), QByteArray("[MAIN]\r\nKept=1\r\n"));
    EXPECT_TRUE(ini::IniFile(path).readFailure().isEmpty());
}

}  // namespace
