/*
 * Tests the settings file: reading a key by its number, keeping the print scale in range, loading
 * and saving the dialog's values, remembering the last folder, and what happens when the file is
 * missing or cannot be read. Each test uses a file in its own temporary folder through the
 * fixture's helpers. ParamSettings::save takes the values first loaded as a baseline and writes
 * only the fields that differ from it. Other keys and sections are kept byte for byte.
 */
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "permissions_bind.h"

namespace veskor {
namespace {

class Settings : public ::testing::Test {
protected:
    void write(const QByteArray& text) { test_support::writeBytes(path, text); }
    QByteArray contents() const { return test_support::readBytes(path); }

    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir must come before path. Path
    // names a file not yet made, so each test starts with no settings file.
    QString path = dir.filePath(QStringLiteral("veskor.INI"));
};

// The base name of "/opt/suite/bin/veskor" is "veskor", which is joined to the data folder with
// ".INI" to give "/data/veskor.INI".
TEST_F(Settings, IsNamedAfterTheExecutable) {
    EXPECT_EQ(settingsFileFor(QStringLiteral("/data"), QStringLiteral("/opt/suite/bin/veskor")),
              QStringLiteral("/data/veskor.INI"));
}

TEST_F(Settings, GivesTheDefaultsWithoutAFile) {
    // With no file, each read gives the default, and the text forms agree with the parsed fields
    // checked below.
    EXPECT_EQ(readSetting(path, int(SettingId::ButFlat)), QStringLiteral("1"));
    EXPECT_EQ(readSetting(path, int(SettingId::PrinterScale)), QStringLiteral("100"));
    EXPECT_EQ(readSetting(path, int(SettingId::BossName)), QString());
    EXPECT_EQ(readSetting(path, int(SettingId::FilePath)), QString());
    EXPECT_EQ(printerScale(path), 100);
    const ParamSettings s = ParamSettings::load(path);
    EXPECT_TRUE(s.flatButtons);
    EXPECT_EQ(s.printerScale, 100);
    EXPECT_TRUE(s.bossStatus.isEmpty());
    EXPECT_FALSE(QFile::exists(path)) << "reading creates nothing";
}

TEST_F(Settings, ReadsEachKeyByItsNumber) {
    // Lines end in CRLF, as the program writes them, and the BossStatus value is raw single-byte
    // text that reads back as the Cyrillic word in case 1.
    write("[MAIN]\r\nBossStatus=\xC4\xE8\xF0\xE5\xEA\xF2\xEE\xF0\r\nBossName=B\r\nButFlat=0\r\nPrinterScale=80\r\n"
          "BuxName=X\r\nSdalName=S\r\nZaplName=Z\r\nFilePath=/data/EZUL/\r\n");
    // Keys 1 to 7 are the MAIN keys in the order written above, and 100 is FilePath. The numbers
    // 0, 8 and -1 give an empty string.
    const std::pair<int, QString> cases[] = {
        {1, QStringLiteral("Директор")}, {2, QStringLiteral("B")}, {3, QStringLiteral("0")},
        {4, QStringLiteral("80")},       {5, QStringLiteral("X")}, {6, QStringLiteral("S")},
        {7, QStringLiteral("Z")},        {100, QStringLiteral("/data/EZUL/")},
        {0, QString()},                  {8, QString()},           {-1, QString()},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(readSetting(path, id), expected) << id;
}

TEST_F(Settings, KeepsThePrintScaleWithinItsRange) {
    // Values from 75 to 100 stand. "50" and "-3" rise to 75 and "250" falls to 100. Text that is
    // not a whole number, the empty value and "99999999999" all give 100.
    const std::pair<const char*, int> cases[] = {
        {"75", 75}, {"100", 100}, {"90", 90}, {"50", 75}, {"250", 100}, {"-3", 75},
        {"abc", 100}, {"", 100}, {"85.5", 100}, {"99999999999", 100},
    };
    for (const auto& [text, scale] : cases) {
        write(QByteArray("[MAIN]\r\nPrinterScale=") + text + "\r\n");
        EXPECT_EQ(printerScale(path), scale) << text;
        EXPECT_EQ(ParamSettings::load(path).printerScale, scale) << text;
    }
}

TEST_F(Settings, FlatButtonsOnlyForOne) {
    // Only the exact text "1" reads as flat; "yes" and the empty value read as false.
    for (const auto& [text, flat] : {std::pair{"1", true}, {"0", false}, {"yes", false}, {"", false}}) {
        write(QByteArray("[MAIN]\r\nButFlat=") + text + "\r\n");
        EXPECT_EQ(ParamSettings::load(path).flatButtons, flat) << text;
    }
}

TEST_F(Settings, SavesTheDialogsKeysAndKeepsTheRest) {
    write("[MAIN]\r\nFilePath=/data/\r\n[OTHER]\r\nKey=1\r\n");
    const ParamSettings loaded = ParamSettings::load(path);
    // Loaded stays unchanged as the baseline that save compares against.
    ParamSettings s = loaded;
    s.bossStatus = QStringLiteral("Директор");
    s.bossName = QStringLiteral("Иванов И.И.");
    s.flatButtons = false;
    s.printerScale = 75;
    ASSERT_TRUE(s.save(path, loaded).ok());

    const ParamSettings read = ParamSettings::load(path);
    EXPECT_EQ(read.bossStatus, s.bossStatus);
    EXPECT_EQ(read.bossName, s.bossName);
    EXPECT_FALSE(read.flatButtons);
    EXPECT_EQ(read.printerScale, 75);
    // FilePath is not among the dialog's fields, so the save leaves it as it was.
    EXPECT_EQ(readSetting(path, int(SettingId::FilePath)), QStringLiteral("/data/"));
    EXPECT_TRUE(contents().contains("ButFlat=0\r\n"));
    EXPECT_TRUE(contents().contains("PrinterScale=75\r\n"));
    EXPECT_TRUE(contents().contains("BossStatus=\xC4\xE8\xF0\xE5\xEA\xF2\xEE\xF0\r\n")) << "Windows-1251";
    // The section after MAIN is still last and unchanged, so the save touched only MAIN.
    EXPECT_TRUE(contents().endsWith("[OTHER]\r\nKey=1\r\n"));
}

// Two copies of the program, each with the dialog open: each writes only
// what was changed in it, into the file as the other left it. Nothing
// changed writes nothing, not even a file.
TEST_F(Settings, SavesOnlyTheKeysChangedAndKeepsWhatAnotherSaved) {
    // The values "big" and "yes", which neither copy changed, are written back as they stand and
    // not as the loaded defaults.
    write("[MAIN]\r\nBossName=A\r\nPrinterScale=big\r\nButFlat=yes\r\n");
    const ParamSettings loaded = ParamSettings::load(path);
    ParamSettings theirs = loaded, mine = loaded;
    theirs.bossName = QStringLiteral("B");
    mine.buxName = QStringLiteral("C");
    // Theirs saves, then the folder is remembered, then mine saves against the same old baseline.
    // The file ends with all three changes, each new key added at the end of MAIN in the order
    // saved.
    ASSERT_TRUE(theirs.save(path, loaded).ok());
    ASSERT_TRUE(saveFilePath(path, QStringLiteral("/data/")).ok());
    ASSERT_TRUE(mine.save(path, loaded).ok());
    EXPECT_EQ(contents(), QByteArray("[MAIN]\r\nBossName=B\r\nPrinterScale=big\r\nButFlat=yes\r\nFilePath=/data/\r\n"
                                     "BuxName=C\r\n"));

    ASSERT_TRUE(QFile::remove(path));
    const ParamSettings defaults = ParamSettings::load(path);
    // Values equal to their baseline write nothing, so no file is made.
    ASSERT_TRUE(defaults.save(path, defaults).ok());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Settings, RemembersTheLastFolder) {
    ASSERT_TRUE(saveFilePath(path, QStringLiteral("/data/ЭЗУЛ/")).ok());
    EXPECT_EQ(readSetting(path, int(SettingId::FilePath)), QStringLiteral("/data/ЭЗУЛ/"));
    // A missing parent folder is named in the failure and is not marked as an unreadable file.
    const SettingsSave missing = saveFilePath(dir.filePath(QStringLiteral("missing/veskor.INI")), QStringLiteral("/x/"));
    EXPECT_EQ(missing.failure, QStringLiteral("Папка «%1» не найдена.").arg(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(missing.unreadable);
}

// A file that is there but cannot be read reads as the defaults, says why,
// and is not written over by either writer.
TEST_F(Settings, AFileThatCannotBeReadIsToldAndKept) {
    write("[MAIN]\r\nPrinterScale=80\r\n");
    // Write-only permission leaves the file there but unreadable.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    {
        const test_support::PermissionsBind bound;
        const ParamSettings read = ParamSettings::load(path);
        EXPECT_EQ(read.printerScale, 100);
        EXPECT_EQ(read.readFailure, QStringLiteral("Файл не удаётся прочитать. Нет прав доступа."));
        ParamSettings changed = read;
        changed.bossName = QStringLiteral("B");
        // Both writers refuse, and each failure begins with the read failure. The contents are
        // checked once read permission is back.
        for (const SettingsSave& saved : {changed.save(path, read), saveFilePath(path, QStringLiteral("/x/"))}) {
            EXPECT_TRUE(saved.unreadable);
            EXPECT_TRUE(saved.failure.startsWith(read.readFailure)) << saved.failure.toStdString();
        }
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(contents(), QByteArray("[MAIN]\r\nPrinterScale=80\r\n"));
}

}  // namespace
}  // namespace veskor
