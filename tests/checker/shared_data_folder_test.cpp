// What keeps copies of the program that share a data folder apart: each
// one's working folder, and the turns they take at the files they all write.
#include "check_reports.h"
#include "file_bytes.h"
#include "file_output/whole_file.h"
#include "folder_lock.h"
#include "permissions_bind.h"
#include "planted_links.h"
#include "settings.h"
#include "watchdog.h"
#include "work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace veskor {
namespace {

using test_support::plantOthersLink;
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

// A folder removed while its copy runs (by hand, or by a copy on another
// machine, whose locks are its own, that took it for abandoned) is made
// again under another name; so is one that another folder took the place
// of, which is left as it is.
TEST(WorkFolder, AFolderThatIsNoLongerTheOneMadeIsMadeAgain) {
    const QTemporaryDir data;
    WorkFolder folder(data.path());
    ASSERT_EQ(folder.make(), 0);
    const QString removed = folder.path();
    ASSERT_TRUE(QDir(removed).removeRecursively());
    ASSERT_EQ(folder.make(), 0);
    EXPECT_NE(folder.path(), removed);
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());

    const QString replaced = folder.path();
    ASSERT_TRUE(QDir(replaced).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(replaced));
    writeBytes(replaced + QStringLiteral("/file.tmp"), "another's");
    ASSERT_EQ(folder.make(), 0);
    EXPECT_NE(folder.path(), replaced);
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());
    EXPECT_EQ(readBytes(replaced + QStringLiteral("/file.tmp")), QByteArray("another's"));

    const QString last = folder.path();
    ASSERT_TRUE(QDir(last).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(last));
    folder.remove();
    EXPECT_TRUE(QFileInfo(last).isDir()) << "a folder in the place of the one made is not removed";
}

// A start of another copy that sweeps the data folder between the making
// of a folder and its lock takes it: another is made.
TEST(WorkFolder, AFolderSweptBeforeItsLockIsMadeAgain) {
    const QTemporaryDir data;
    QStringList swept;
    setWorkFolderMadeHook([&](const QString& made) {
        if (!swept.isEmpty()) return;
        swept << made;
        removeAbandonedWorkFolders(data.path());
    });
    WorkFolder folder(data.path());
    const int made = folder.make();
    setWorkFolderMadeHook({});
    ASSERT_EQ(made, 0);
    ASSERT_EQ(swept.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(swept.front()));
    EXPECT_NE(folder.path(), swept.front());
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());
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
// saved meanwhile stays, whichever save waited, the folder remembered after
// an open or the keys of "Параметры".
TEST(FolderLock, SettingsAreReadAfreshWhenTheirTurnComes) {
    const struct {
        const char* save;
        std::function<SettingsSave(const QString& ini)> write;
        QByteArray kept;
    } cases[] = {
        {"the folder remembered", [](const QString& ini) { return saveFilePath(ini, QStringLiteral("/data/")); },
         "[MAIN]\r\nBossName=A\r\nFilePath=/data/\r\n"},
        {"Параметры",
         [](const QString& ini) {
             ParamSettings edited;
             edited.buxName = QStringLiteral("B");
             return edited.save(ini, ParamSettings());
         },
         "[MAIN]\r\nBossName=A\r\nBuxName=B\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save);
        const QTemporaryDir data;
        const QString ini = data.filePath(QStringLiteral("veskor.INI"));
        std::optional<FolderLock> other(std::in_place, data.path());
        auto saved = std::async(std::launch::async, [&] { return c.write(ini); });
        EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        writeBytes(ini, "[MAIN]\r\nBossName=A\r\n");  // what the other copy saved
        other.reset();
        EXPECT_TRUE(saved.get().ok());
        EXPECT_EQ(readBytes(ini), c.kept);
    }
}

// A report file keeps its permissions, and one that is a link is written
// through, as every whole file is.
TEST(ReportPair, KeepsPermissionsAndLinks) {
    const QTemporaryDir data, work, elsewhere;
    writeBytes(work.filePath(QStringLiteral("errors.txt")), "errors");
    writeBytes(work.filePath(QStringLiteral("errorskv.txt")), "identities");
    const QString errors = data.filePath(QStringLiteral("errors.txt"));
    const QString linked = elsewhere.filePath(QStringLiteral("kv.txt"));
    writeBytes(errors, "old");
    ASSERT_TRUE(QFile::setPermissions(errors, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(linked, data.filePath(QStringLiteral("errorskv.txt"))));

    EXPECT_TRUE(putReports(work.path(), data.path()).ok());
    EXPECT_EQ(readBytes(errors), QByteArray("errors"));
    EXPECT_EQ(QFile::permissions(errors) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("errorskv.txt"))).isSymLink());
    EXPECT_EQ(readBytes(linked), QByteArray("identities"));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kv.txt")});
}

// A report file that is a link to a file on another disk (/dev/shm, a
// memory file system) gets the new report there: its temporary file is
// made beside the file it goes to, which a rename reaches.
TEST(ReportPair, GoesThroughALinkToAnotherDisk) {
    const QTemporaryDir data, work, elsewhere(QStringLiteral("/dev/shm/veskor-test-XXXXXX"));
    struct stat a {}, b {};
    if (!elsewhere.isValid() || ::stat(QFile::encodeName(data.path()).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(elsewhere.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no other disk at /dev/shm";
    writeBytes(work.filePath(QStringLiteral("errors.txt")), "errors");
    writeBytes(work.filePath(QStringLiteral("errorskv.txt")), "identities");
    const QString linked = elsewhere.filePath(QStringLiteral("kv.txt"));
    writeBytes(linked, "old");
    ASSERT_TRUE(QFile::link(linked, data.filePath(QStringLiteral("errorskv.txt"))));

    const ReportsPut put = putReports(work.path(), data.path());
    EXPECT_TRUE(put.ok()) << put.reason.toStdString();
    EXPECT_EQ(readBytes(linked), QByteArray("identities"));
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("errors.txt"))), QByteArray("errors"));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kv.txt")});
}

// A put of the report pair killed at each of its steps, from the making of
// its first temporary file to the removal of its journal. Whatever the
// step, the next start, or the next put, leaves the pair of one check: the
// one before until the journal is on the disk, the new one from then on.
class StoppedPutTest : public ::testing::Test {
protected:
    void SetUp() override {
        writePair(newer.path(), kNew);
        writePair(next.path(), kNext);
    }

    static void writePair(const QString& folder, const QByteArrayList& pair) {
        writeBytes(QDir(folder).filePath(QStringLiteral("errors.txt")), pair[0]);
        writeBytes(QDir(folder).filePath(QStringLiteral("errorskv.txt")), pair[1]);
    }
    // The pair in the data folder, and the names there.
    QByteArrayList pair() const {
        return {readBytes(data.filePath(QStringLiteral("errors.txt"))),
                readBytes(data.filePath(QStringLiteral("errorskv.txt")))};
    }
    QStringList names() const { return QDir(data.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // Puts the new pair over the earlier one in a child process killed at
    // its nth step; false when the put ended without reaching it.
    bool killedAt(int n) {
        writePair(data.path(), kEarlier);
        const pid_t child = ::fork();
        if (child == 0) {
            int steps = 0;
            const auto step = [&] {
                if (++steps == n) std::raise(SIGKILL);
            };
            fileio::setWriterStepHook([&](fileio::WriterStep, const std::filesystem::path&) { step(); });
            setReportsStepHook([&](ReportsStep) { step(); });
            std::_Exit(putReports(newer.path(), data.path()).ok() ? 0 : 3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the put killed at step " << n << " failed";
        return false;
    }

    // The pair that `next` leaves after a kill at each step, in turn: each
    // the earlier one or the new one, never one file of each, and the
    // earlier one only before the new one.
    void expectOnePair(const std::function<QByteArrayList()>& next) {
        std::vector<bool> isNew;
        for (int n = 1; killedAt(n); ++n) {
            SCOPED_TRACE(n);
            const QByteArrayList left = next();
            EXPECT_TRUE(left == kEarlier || left == kNew) << left.join(" | ").toStdString();
            isNew.push_back(left == kNew);
        }
        ASSERT_GE(isNew.size(), 5u);
        EXPECT_TRUE(std::is_sorted(isNew.begin(), isNew.end()));
        EXPECT_FALSE(isNew.front());
        EXPECT_TRUE(isNew.back());
    }

    const QByteArrayList kEarlier = {"old", "old kv"}, kNew = {"new", "new kv"}, kNext = {"next", "next kv"};
    const QStringList kPair = {QStringLiteral("errors.txt"), QStringLiteral("errorskv.txt")};
    const QTemporaryDir data, newer, next;
};

TEST_F(StoppedPutTest, TheNextStartLeavesThePairOfOneCheckAndNothingElse) {
    expectOnePair([&] {
        // As the program starts.
        finishStoppedPut(data.path());
        fileio::removeStaleTemporaries(QFile::encodeName(data.path()).toStdString());
        EXPECT_EQ(names(), kPair);
        return pair();
    });
}

TEST_F(StoppedPutTest, TheNextPutFinishesOrClearsWhatWasLeft) {
    expectOnePair([&] {
        // One that fails once it has begun leaves what was left put right,
        // the journal and the pair's temporary files gone...
        const QString identities = next.filePath(QStringLiteral("errorskv.txt"));
        EXPECT_TRUE(QFile::remove(identities));
        EXPECT_EQ(putReports(next.path(), data.path()).outcome, ReportsPut::Outcome::NotReplaced);
        const QByteArrayList left = pair();
        EXPECT_TRUE(names().filter(QRegularExpression(QStringLiteral("\\.(pair|journal)$"))).isEmpty())
            << names().join(u' ').toStdString();
        // ...and one that succeeds leaves nothing else.
        writeBytes(identities, kNext[1]);
        EXPECT_TRUE(putReports(next.path(), data.path()).ok());
        EXPECT_EQ(pair(), kNext);
        EXPECT_EQ(names(), kPair);
        return left;
    });
}

// Whoever shares the data folder may leave anything under the names that a
// put of the report pair uses. Each case runs at the next start and at the
// next put.
class PlantedPutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("outside")));
        writeBytes(QDir(work.path()).filePath(QStringLiteral("errors.txt")), "new");
        writeBytes(QDir(work.path()).filePath(QStringLiteral("errorskv.txt")), "new kv");
    }
    // The pair as it was, and the temporary files of a put stopped after
    // its journal.
    void leavePendingPair() const {
        writeBytes(in("errors.txt"), "old");
        writeBytes(in("errorskv.txt"), "old kv");
        writeBytes(in(".errors.txt.pair"), "pending");
        writeBytes(in(".errorskv.txt.pair"), "pending kv");
    }

    // An empty data folder but for the earlier pair, and a file of this
    // user's outside it, for a planted link to lead to.
    void startAfresh() const {
        ASSERT_TRUE(QDir(data).removeRecursively() && QDir().mkdir(data));
        writeBytes(in("errors.txt"), "old");
        writeBytes(in("errorskv.txt"), "old kv");
        writeBytes(outside("mine.txt"), "mine");
    }

    QString in(const char* name) const { return QDir(data).filePath(QLatin1String(name)); }
    QString outside(const char* name) const { return QDir(elsewhere).filePath(QLatin1String(name)); }
    QString journal() const { return in(".veskor-reports.journal"); }
    // Names as an earlier version wrote them into its journal.
    static QByteArray namesOf(const QStringList& names) {
        QByteArray text;
        for (const QString& name : names) text += QFile::encodeName(name) + '\0';
        return text;
    }
    static bool there(const QString& path) { return QFileInfo(path).isSymLink() || QFileInfo::exists(path); }
    QByteArrayList pair() const { return {readBytes(in("errors.txt")), readBytes(in("errorskv.txt"))}; }
    QStringList names() const {
        return QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    struct Way {
        const char* what;
        std::function<void()> run;
        bool puts;  // a new pair goes in
    };
    std::vector<Way> ways() const {
        return {{"the start", [this] { finishStoppedPut(data); }, false},
                {"a put", [this] { EXPECT_TRUE(putReports(work.path(), data).ok()); }, true}};
    }
    const QByteArrayList kOld = {"old", "old kv"}, kPending = {"pending", "pending kv"}, kNew = {"new", "new kv"};

    const QTemporaryDir root, work;
    const QString data = root.filePath(QStringLiteral("data")), elsewhere = root.filePath(QStringLiteral("outside"));
};

// A journal that names files, as an earlier version's did, finishes the
// pair under its own names in the data folder: whatever it names, no other
// file moves.
TEST_F(PlantedPutTest, AJournalNamesNoFileToMove) {
    const struct {
        const char* what;
        QStringList names;
    } cases[] = {
        {"an absolute path", {outside("secret.txt"), QStringLiteral("errors.txt")}},
        {"paths out of the folder", {QStringLiteral("../outside/a.txt"), QStringLiteral("../outside/b.txt")}},
        {"a pack file", {QStringLiteral("00005.txt"), QStringLiteral("moved.txt")}},
        {"the pair's own", {QStringLiteral(".errors.txt.pair"), QStringLiteral("errors.txt"),
                            QStringLiteral(".errorskv.txt.pair"), QStringLiteral("errorskv.txt")}},
    };
    for (const Way& way : ways())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.what) + ", " + c.what);
            for (const char* name : {"secret.txt", "a.txt", "b.txt"}) writeBytes(outside(name), name);
            writeBytes(in("00005.txt"), "pack");
            leavePendingPair();
            writeBytes(journal(), namesOf(c.names));
            way.run();
            for (const char* name : {"secret.txt", "a.txt", "b.txt"}) EXPECT_EQ(readBytes(outside(name)), name);
            EXPECT_EQ(pair(), way.puts ? kNew : kPending);
            EXPECT_EQ(names(), (QStringList{QStringLiteral("00005.txt"), QStringLiteral("errors.txt"),
                                            QStringLiteral("errorskv.txt")}));
            EXPECT_EQ(readBytes(in("00005.txt")), QByteArray("pack"));
        }
}

// A temporary file that is a link takes no place: the report file stays a
// file of its own, and no later put writes through it.
TEST_F(PlantedPutTest, ATemporaryFileThatIsALinkTakesNoPlace) {
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.what);
        writeBytes(outside("target.txt"), "outside");
        leavePendingPair();
        ASSERT_TRUE(QFile::remove(in(".errors.txt.pair")));
        ASSERT_TRUE(QFile::link(outside("target.txt"), in(".errors.txt.pair")));
        writeBytes(journal(), namesOf({QStringLiteral(".errors.txt.pair"), QStringLiteral("errors.txt"),
                                       QStringLiteral(".errorskv.txt.pair"), QStringLiteral("errorskv.txt")}));
        way.run();
        EXPECT_TRUE(putReports(work.path(), data).ok());
        EXPECT_FALSE(QFileInfo(in("errors.txt")).isSymLink());
        EXPECT_EQ(pair(), kNew);
        EXPECT_EQ(readBytes(outside("target.txt")), QByteArray("outside"));
        EXPECT_EQ(names(), (QStringList{QStringLiteral("errors.txt"), QStringLiteral("errorskv.txt")}));
    }
}

// Under the journal's name, what is no journal goes at once, neither
// waited on nor read through, and takes the pair's temporary files with
// it: the pair stays as it was.
TEST_F(PlantedPutTest, WhatIsNoJournalGoesWithoutBeingWaitedOn) {
    const QByteArray journalText = "veskor: report pair\n";
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"a pipe", [](const QString& j) { ASSERT_EQ(::mkfifo(QFile::encodeName(j).constData(), 0600), 0); }},
        {"a link to a device without end", [](const QString& j) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), j)); }},
        {"a link to a file that reads as a journal",
         [&](const QString& j) { ASSERT_TRUE(QFile::link(outside("journal.txt"), j)); }},
        {"a file of other content", [](const QString& j) { writeBytes(j, "something else"); }},
        // The journal of an earlier version ends its names with a NUL,
        // among the first bytes, which are all that is read.
        {"a file with a NUL past its first bytes",
         [](const QString& j) { writeBytes(j, QByteArray(64, 'x') + '\0' + "errors.txt"); }},
    };
    for (const Way& way : ways())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.what) + ", " + c.what);
            writeBytes(outside("journal.txt"), journalText);
            leavePendingPair();
            c.make(journal());
            {
                const test_support::Watchdog watchdog(std::chrono::seconds(20), c.what);
                way.run();
            }
            EXPECT_FALSE(there(journal()));
            EXPECT_EQ(names(), (QStringList{QStringLiteral("errors.txt"), QStringLiteral("errorskv.txt")}));
            EXPECT_EQ(pair(), way.puts ? kNew : kOld);
            EXPECT_EQ(readBytes(outside("journal.txt")), journalText);
        }
}

// Another user's link or folder may take the name of a report file or of
// a put's hidden file at any moment. A put never writes through such a
// link: a link that appears while it runs is replaced by the report, or
// by the put's own hidden file, made new; one that takes the place of a
// hidden file once made stops the put, and neither report file goes in.
TEST_F(PlantedPutTest, LinksPlantedWhileAPutRunsAreNeverWrittenThrough) {
    const struct {
        const char* name;
        ReportsStep at;  // planted at the first step of this kind,
        int count;       // or at this one
        QString told;    // why the pair does not go in; empty when it does
    } cases[] = {
        {"errors.txt", ReportsStep::TemporaryWritten, 1, {}},
        {".errorskv.txt.pair", ReportsStep::TemporaryWritten, 1, {}},
        {".veskor-reports.journal", ReportsStep::TemporaryWritten, 2, {}},
        {".errorskv.txt.pair", ReportsStep::Journaled, 1,
         QStringLiteral("Файл «%1» подменён во время записи отчёта.").arg(in(".errorskv.txt.pair"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        bool planted = false;
        int reached = 0;
        setReportsStepHook([&](ReportsStep step) {
            if (step != c.at || ++reached != c.count) return;
            QFile::remove(in(c.name));
            planted = plantOthersLink(outside("mine.txt"), in(c.name));
        });
        const ReportsPut put = putReports(work.path(), data);
        setReportsStepHook({});
        if (!planted) GTEST_SKIP() << "this user cannot give a link to another";
        EXPECT_EQ(put.outcome, c.told.isEmpty() ? ReportsPut::Outcome::Put : ReportsPut::Outcome::NotReplaced);
        EXPECT_EQ(put.reason, c.told);
        EXPECT_EQ(readBytes(outside("mine.txt")), QByteArray("mine"));
        EXPECT_EQ(pair(), c.told.isEmpty() ? kNew : kOld);
        EXPECT_FALSE(QFileInfo(in("errors.txt")).isSymLink());
        EXPECT_EQ(names(), (QStringList{QStringLiteral("errors.txt"), QStringLiteral("errorskv.txt")}));
    }
}

// What is in the way of the pair, named: a folder under a report file's
// name or a hidden file's, another user's link in a shared folder that
// this user may not replace. Neither report file goes in, nothing is
// written through the link, and nothing is left of the put.
TEST_F(PlantedPutTest, WhatIsInTheWayIsNamedAndNeitherGoesIn) {
    const struct {
        const char* what;
        std::function<bool()> make;  // false: the test cannot make it
        QString told;
    } cases[] = {
        {"a folder under a hidden file's name", [&] { return QDir().mkdir(in(".errors.txt.pair")); },
         QStringLiteral("Не удаётся удалить файл «%1»: Это папка, а не файл.").arg(in(".errors.txt.pair"))},
        {"a folder under a report file's name",
         [&] { return QFile::remove(in("errorskv.txt")) && QDir().mkdir(in("errorskv.txt")); },
         QStringLiteral("«%1» — это папка, а не файл.").arg(in("errorskv.txt"))},
        {"another user's link in that user's shared folder",
         [&] {
             return QFile::remove(in("errorskv.txt")) && plantOthersLink(outside("mine.txt"), in("errorskv.txt")) &&
                    test_support::shareAsOthers(data);
         },
         QStringLiteral("Файл «%1» принадлежит другому пользователю: заменить его в этой папке нельзя.")
             .arg(in("errorskv.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        if (!c.make()) GTEST_SKIP() << "this user cannot make " << c.what;
        const QStringList before = names();
        const ReportsPut put = putReports(work.path(), data);
        EXPECT_EQ(put.outcome, ReportsPut::Outcome::NotReplaced);
        EXPECT_EQ(put.reason, c.told);
        EXPECT_EQ(readBytes(in("errors.txt")), QByteArray("old"));
        EXPECT_EQ(readBytes(outside("mine.txt")), QByteArray("mine"));
        EXPECT_EQ(names(), before);
    }
}

// A journal that this user may not read, which may be another user's, is
// left as it is with its pair; so is a folder under its name, which is not
// the program's to remove, though no pair of its goes in. The start waits
// on neither; a put says why, in so many words, and puts neither report
// file in.
TEST_F(PlantedPutTest, AJournalThatCannotBeReadOrRemovedIsToldWithWhy) {
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        QString told;
        QByteArray temporary;  // what is left of the pair's temporary files
    } cases[] = {
        {"unreadable",
         [](const QString& j) {
             writeBytes(j, namesOf({QStringLiteral(".errors.txt.pair"), QStringLiteral("errors.txt")}));
             ASSERT_TRUE(QFile::setPermissions(j, QFile::WriteOwner));
         },
         QStringLiteral("Не удаётся прочитать файл «%1»: Нет прав доступа."), "pending"},
        {"a folder", [](const QString& j) { ASSERT_TRUE(QDir().mkdir(j)); },
         QStringLiteral("Не удаётся удалить файл «%1»: Это папка, а не файл."), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        leavePendingPair();
        c.make(journal());
        ReportsPut put;
        {
            const test_support::PermissionsBind bound;
            const test_support::Watchdog watchdog(std::chrono::seconds(20), c.what);
            finishStoppedPut(data);
            put = putReports(work.path(), data);
        }
        EXPECT_EQ(put.outcome, ReportsPut::Outcome::NotReplaced);
        EXPECT_EQ(put.reason, c.told.arg(journal()));
        EXPECT_EQ(pair(), kOld);
        EXPECT_TRUE(there(journal()));
        EXPECT_EQ(readBytes(in(".errors.txt.pair")), c.temporary);
        ASSERT_TRUE(QFile::setPermissions(journal(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QFile::remove(journal()) || QDir().rmdir(journal()));
    }
}

}  // namespace
}  // namespace veskor
