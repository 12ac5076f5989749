// What keeps copies of the program that share a data folder apart: each
// one's working folder, and the turns they take at the files they all write.
#include "check_reports.h"
#include "file_bytes.h"
#include "folder_lock.h"
#include "settings.h"
#include "work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

namespace veskor {
namespace {

using test_support::readBytes;
using test_support::writeBytes;

// A copy's working folder is hidden in the data folder, its own user's
// only, and goes with what it holds.
TEST(WorkFolder, IsMadeWhenAskedForAndGoesWithItsContent) {
    const QTemporaryDir data;
    WorkFolder folder(data.path());
    EXPECT_TRUE(folder.path().isEmpty());
    ASSERT_EQ(folder.make(), 0);
    const QString made = folder.path();
    EXPECT_EQ(folder.make(), 0);
    EXPECT_EQ(folder.path(), made) << "made once";
    const QFileInfo info(made);
    EXPECT_EQ(info.absolutePath(), data.path());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral(".veskor-")));
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    writeBytes(made + QStringLiteral("/file.tmp"), "copy");
    folder.remove();
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(folder.path().isEmpty());
}

// The sweep at start removes only working folders that no copy holds:
// nothing that merely looks like one, and nothing through a link.
TEST(WorkFolder, TheSweepRemovesOnlyFoldersNoCopyHolds) {
    const QTemporaryDir data, elsewhere;
    QDir dir(data.path());
    WorkFolder held(data.path());
    ASSERT_EQ(held.make(), 0);
    const QString left = data.filePath(QStringLiteral(".veskor-Ab12Cd"));
    ASSERT_TRUE(dir.mkpath(left + QStringLiteral("/inside")));
    writeBytes(left + QStringLiteral("/file.tmp"), "left");
    const QString longer = data.filePath(QStringLiteral(".veskor-Ab12Cde"));
    const QString file = data.filePath(QStringLiteral(".veskor-Zz99Zz"));
    const QString link = data.filePath(QStringLiteral(".veskor-Li1nk0"));
    ASSERT_TRUE(dir.mkdir(longer));
    writeBytes(file, "a file");
    writeBytes(elsewhere.filePath(QStringLiteral("keep.txt")), "keep");
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));

    removeAbandonedWorkFolders(data.path());
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(held.path()));
    EXPECT_TRUE(QFileInfo(longer).isDir());
    EXPECT_EQ(readBytes(file), QByteArray("a file"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(elsewhere.filePath(QStringLiteral("keep.txt"))), QByteArray("keep"));
}

TEST(WorkFolder, ADataFolderThatTakesNoFolderIsTold) {
    const QTemporaryDir data;
    WorkFolder folder(data.filePath(QStringLiteral("missing")));
    EXPECT_EQ(folder.make(), ENOENT);
    EXPECT_TRUE(folder.path().isEmpty());
}

// While another copy writes in the data folder, the report files wait
// their turn, and then go in both.
TEST(FolderLock, ReportFilesWaitTheirTurnAndGoInAsAPair) {
    const QTemporaryDir data, work;
    writeBytes(work.filePath(QStringLiteral("errors.txt")), "errors");
    writeBytes(work.filePath(QStringLiteral("errorskv.txt")), "identities");
    std::optional<FolderLock> other(std::in_place, data.path());
    auto put = std::async(std::launch::async, [&] { return putReports(work.path(), data.path()); });
    EXPECT_EQ(put.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("errors.txt"))));
    other.reset();
    EXPECT_TRUE(put.get().ok());
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("errors.txt"))), QByteArray("errors"));
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("errorskv.txt"))), QByteArray("identities"));
}

// The settings file is read afresh once its turn comes: what another copy
// saved meanwhile stays.
TEST(FolderLock, SettingsAreReadAfreshWhenTheirTurnComes) {
    const QTemporaryDir data;
    const QString ini = data.filePath(QStringLiteral("veskor.INI"));
    std::optional<FolderLock> other(std::in_place, data.path());
    auto saved = std::async(std::launch::async, [&] { return saveFilePath(ini, QStringLiteral("/data/")); });
    EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    writeBytes(ini, "[MAIN]\r\nBossName=A\r\n");  // what the other copy saved
    other.reset();
    EXPECT_TRUE(saved.get().ok());
    EXPECT_EQ(readBytes(ini), QByteArray("[MAIN]\r\nBossName=A\r\nFilePath=/data/\r\n"));
}

}  // namespace
}  // namespace veskor
