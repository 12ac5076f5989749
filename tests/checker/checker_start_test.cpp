// The checking program itself started in a data folder: temporary files
// that writes stopped on the way left there (its copy of the file, its
// settings) are gone once it has started.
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

TEST(CheckerStartTest, AStartRemovesTheTemporaryFilesOfStoppedWrites) {
    const fs::path root = fs::temp_directory_path() / ("veskor-start-test-" + std::to_string(std::random_device{}()));
    const fs::path runtime = root / "runtime", data = root / "data";
    for (const fs::path& p : {runtime, data}) fs::create_directories(p);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path stale[] = {data / ".file.tmp.123456.tmp", data / ".veskor.INI.7.tmp"};
    for (const fs::path& file : stale) std::ofstream(file) << "stale";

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
    while ((fs::exists(stale[0]) || fs::exists(stale[1])) && !deadline.hasExpired()) QTest::qWait(20);
    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;

    program.kill();
    program.waitForFinished(10000);
    fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
