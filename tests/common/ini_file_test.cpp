#include "ini/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "permissions_bind.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void write(const QByteArray& text) { test_support::writeBytes(path, text); }
    QByteArray contents() const { return test_support::readBytes(path); }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("test.ini"));
};

TEST_F(IniFileTest, ReadsKeysOfASection) {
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

TEST_F(IniFileTest, WritesInPlaceAndKeepsEverythingElse) {
    write("; comment\r\n[MAIN]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nA=x\r\n");
    ini::IniFile file(path);
    file.setValue(QStringLiteral("main"), QStringLiteral("b"), QStringLiteral("20"));
    file.setValue(QStringLiteral("MAIN"), QStringLiteral("C"), QStringLiteral("Ёж"));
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
    QFile::setPermissions(path, QFile::WriteOwner);
    {
        const test_support::PermissionsBind bound;
        ini::IniFile file(path);
        EXPECT_EQ(file.readFailure(), QStringLiteral("Файл не удаётся прочитать. Нет прав доступа."));
        EXPECT_FALSE(file.value(QStringLiteral("MAIN"), QStringLiteral("Kept")));
        file.setValue(QStringLiteral("MAIN"), QStringLiteral("Other"), QStringLiteral("2"));
        QString why;
        EXPECT_FALSE(file.save(&why));
        EXPECT_EQ(why, QStringLiteral("Файл не удаётся прочитать. Нет прав доступа. "
                                      "Чтобы его содержимое не пропало, он не перезаписан."));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(contents(), QByteArray("[MAIN]\r\nKept=1\r\n"));
    EXPECT_TRUE(ini::IniFile(path).readFailure().isEmpty());
}

}  // namespace
