// Two starts of the program itself: the second hands over to the running
// one and ends without touching its data folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

class SecondStartTest : public ::testing::Test {
protected:
    fs::path root, runtime, first, second;

    void SetUp() override {
        root = fs::temp_directory_path() / ("ambrel-start-test-" + std::to_string(std::random_device{}()));
        runtime = root / "runtime";
        first = root / "first";
        second = root / "second";
        for (const fs::path& p : {runtime, first, second}) fs::create_directories(p);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override { fs::remove_all(root); }

    // The program in a data folder, with a runtime folder of its own so that
    // it meets only the copies this test starts.
    void start(QProcess& program, const fs::path& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QString::fromStdString(folder.string()));
        program.start(QStringLiteral(AMBREL_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }
};

TEST_F(SecondStartTest, ASecondStartHandsOverAndEndsWithoutTouchingItsFolder) {
    QProcess running;
    start(running, first);
    // Up and waiting with the first-run question once its tables exist.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(first / "OPER" / "TableOSV.cds") && fs::exists(first / "ARXIV" / "TableAPach.cds"),
                             20000);

    QProcess again;
    start(again, second);
    ASSERT_TRUE(again.waitForFinished(20000));
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0);  // the running copy answered
    EXPECT_TRUE(fs::is_empty(second));
    EXPECT_EQ(running.state(), QProcess::Running);

    running.kill();
    running.waitForFinished(10000);
}

// Temporary files that writes stopped on the way left in the data folder
// and the pack folder are gone once the program has started.
TEST_F(SecondStartTest, AStartRemovesTheTemporaryFilesOfStoppedWrites) {
    fs::create_directories(first / "EZUL");
    const fs::path stale[] = {first / ".AMBREL.INI.123456.tmp", first / "EZUL" / ".00001.txt.42.tmp"};
    for (const fs::path& file : stale) std::ofstream(file) << "stale";
    std::ofstream(first / "EZUL" / "00001.txt") << "pack";

    QProcess running;
    start(running, first);
    // Polled here: a failed QTRY_VERIFY would end the test unseen by gtest.
    const QDeadlineTimer deadline(20000);
    while ((fs::exists(stale[0]) || fs::exists(stale[1])) && !deadline.hasExpired()) QTest::qWait(20);
    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(first / "EZUL" / "00001.txt"));

    running.kill();
    running.waitForFinished(10000);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
