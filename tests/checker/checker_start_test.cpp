// The checking program itself started in a data folder: what copies of it
// that were stopped on the way left there (temporary files of its writes,
// a put of the check's report files, the working folders of copies that
// were killed) is gone once it has started; what a running copy holds
// stays.
#include "check_reports.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHoldWorkFolder = "--hold-work-folder";

class CheckerStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& p : {runtime, data}) fs::create_directories(p);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override { fs::remove_all(root); }

    // Starts the program in the data folder and waits until `done` holds.
    void startUntil(const std::function<bool()>& done) {
        // A runtime folder of its own, so that it meets no other running copy.
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QString::fromStdString(data.string()));
        program.start(QStringLiteral(VESKOR_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        // Polled here: a failed QTRY_VERIFY would end the test unseen by gtest.
        const QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired()) QTest::qWait(20);
        program.kill();
        program.waitForFinished(10000);
    }

    // Another process that holds a working folder in the data folder, as a
    // copy of the program does: its folder.
    fs::path holdWorkFolder(QProcess& holder) {
        holder.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kHoldWorkFolder), QString::fromStdString(data.string())});
        EXPECT_TRUE(holder.waitForReadyRead(10000));
        return fs::path(holder.readLine().trimmed().toStdString());
    }

    std::string read(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A put of the report files in `from` into the data folder, in a child
    // process killed at the first `step`.
    static void killPutAt(veskor::ReportsStep step, const fs::path& from, const fs::path& into) {
        const pid_t child = ::fork();
        if (child == 0) {
            veskor::setReportsStepHook([step](veskor::ReportsStep reached) {
                if (reached == step) std::raise(SIGKILL);
            });
            (void)veskor::putReports(QString::fromStdString(from.string()), QString::fromStdString(into.string()));
            std::_Exit(3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    const fs::path root =
        fs::temp_directory_path() / ("veskor-start-test-" + std::to_string(std::random_device{}()));
    const fs::path runtime = root / "runtime", data = root / "data";
};

TEST_F(CheckerStartTest, AStartRemovesTheTemporaryFilesOfStoppedWrites) {
    const fs::path stale[] = {data / ".file.tmp.123456.tmp", data / ".veskor.INI.7.tmp"};
    for (const fs::path& file : stale) std::ofstream(file) << "stale";
    startUntil([&] { return !fs::exists(stale[0]) && !fs::exists(stale[1]); });
    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
}

// A put of the check's report files killed with the first of them in its
// place: the start puts the second in too. One killed before its journal
// was written leaves the pair as it was: the start removes the rest.
TEST_F(CheckerStartTest, AStartFinishesOrUndoesAPutOfTheReportFilesStoppedOnTheWay) {
    const struct {
        veskor::ReportsStep killedAt;
        std::string errors, identities;
    } cases[] = {{veskor::ReportsStep::Placed, "new", "new kv"},
                 {veskor::ReportsStep::TemporaryWritten, "old", "old kv"}};
    const fs::path work = root / "work";
    fs::create_directories(work);
    std::ofstream(work / "errors.txt") << "new";
    std::ofstream(work / "errorskv.txt") << "new kv";
    for (const auto& c : cases) {
        std::ofstream(data / "errors.txt") << "old";
        std::ofstream(data / "errorskv.txt") << "old kv";
        killPutAt(c.killedAt, work, data);
        const auto left = [&] {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(data))
                if (entry.path().filename() != "errors.txt" && entry.path().filename() != "errorskv.txt")
                    names.push_back(entry.path().filename().string());
            return names;
        };
        ASSERT_FALSE(left().empty());
        startUntil([&] { return left().empty(); });
        EXPECT_EQ(left(), std::vector<std::string>{});
        EXPECT_EQ(read(data / "errors.txt"), c.errors);
        EXPECT_EQ(read(data / "errorskv.txt"), c.identities);
    }
}

// A pipe left under the journal's name is not waited on: the start goes
// on past it, removing it and what else stopped writes left.
TEST_F(CheckerStartTest, AStartDoesNotWaitOnAPipeUnderTheJournalsName) {
    const fs::path journal = data / ".veskor-reports.journal", stale = data / ".file.tmp.123456.tmp";
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    std::ofstream(stale) << "stale";
    const auto cleared = [&] { return !fs::exists(fs::symlink_status(journal)) && !fs::exists(stale); };
    startUntil(cleared);
    EXPECT_TRUE(cleared());
}

TEST_F(CheckerStartTest, AStartRemovesTheWorkingFoldersOfKilledCopiesOnly) {
    QProcess killed, running;
    const fs::path left = holdWorkFolder(killed), held = holdWorkFolder(running);
    ASSERT_TRUE(fs::is_directory(left));
    ASSERT_TRUE(fs::is_directory(held));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    std::ofstream(left / "file.tmp") << "the killed copy's file";
    std::ofstream(held / "file.tmp") << "the running copy's file";

    startUntil([&] { return !fs::exists(left); });
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held / "file.tmp")) << "a running copy's folder stays";

    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished(10000));
    EXPECT_FALSE(fs::exists(held)) << "the copy removes its own folder as it ends";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Run as a copy of the program that holds a working folder in the data
    // folder named, tells which, and keeps it until its input ends.
    if (argc == 3 && argv[1] == kHoldWorkFolder) {
        veskor::WorkFolder folder(QString::fromLocal8Bit(argv[2]));
        if (folder.make() != 0) return 1;
        std::cout << folder.path().toStdString() << std::endl;
        std::cin.ignore(std::numeric_limits<std::streamsize>::max());
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
