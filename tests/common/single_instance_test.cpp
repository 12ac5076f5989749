#include "single_instance/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString kName = QStringLiteral("ORVEN.I_am_the_CtrlZUL!");

// Runs a first copy in a process of its own: it says "ready" once it holds
// the lock and "asked" each time a later start asks it to show itself.
int holdInstance(const QString& name) {
    instance::SingleInstance single(name);
    QTextStream out(stdout);
    if (!single.isFirst()) {
        out << "not first\n" << Qt::flush;
        return 1;
    }
    QObject::connect(&single, &instance::SingleInstance::activationRequested, [&] { out << "asked\n" << Qt::flush; });
    out << "ready\n" << Qt::flush;
    return QCoreApplication::exec();
}

// Starts as a later copy would: says whether the running one answered.
int askInstance(const QString& name) {
    instance::SingleInstance single(name);
    QTextStream out(stdout);
    if (single.isFirst()) {
        out << "first\n" << Qt::flush;
        return 1;
    }
    out << (single.askRunningInstance() ? "answered\n" : "no answer\n") << Qt::flush;
    return 0;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        // Each test gets its own user runtime folder, so runs never meet.
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
        qputenv("XDG_RUNTIME_DIR", saved);
    }

    void start(const char* mode, const QString& name = kName) {
        holder.start(QCoreApplication::applicationFilePath(), {QLatin1String(mode), name});
    }
    void startHolder(const QString& name = kName) {
        start("--hold", name);
        ASSERT_TRUE(waitForLine("ready"));
    }

    bool waitForLine(const QByteArray& line) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (holder.canReadLine()) return holder.readLine().trimmed() == line;
            if (!holder.waitForReadyRead(100) && holder.state() == QProcess::NotRunning) return false;
        }
        return false;
    }

    QTemporaryDir runtime;
    QByteArray saved;
    QProcess holder;
};

TEST_F(SingleInstanceTest, TheFirstStartRuns) {
    instance::SingleInstance single(kName);
    EXPECT_TRUE(single.isFirst());
}

TEST_F(SingleInstanceTest, ALaterStartAsksTheRunningOneToShowItself) {
    startHolder();
    instance::SingleInstance second(kName);
    EXPECT_FALSE(second.isFirst());
    EXPECT_TRUE(second.askRunningInstance());
    EXPECT_TRUE(waitForLine("asked"));

    // The running copy answers every later start.
    instance::SingleInstance third(kName);
    EXPECT_TRUE(third.askRunningInstance());
    EXPECT_TRUE(waitForLine("asked"));
}

TEST_F(SingleInstanceTest, ProgramsWithOtherNamesRunSideBySide) {
    startHolder(QStringLiteral("ORVEN.I_am_the_AmbrelZUL!"));
    instance::SingleInstance checker(kName);
    EXPECT_TRUE(checker.isFirst());
}

TEST_F(SingleInstanceTest, ACopyThatDiedLeavesNoLockBehind) {
    startHolder();
    holder.kill();
    holder.waitForFinished();
    instance::SingleInstance next(kName);
    EXPECT_TRUE(next.isFirst());

    // It answers later starts through a socket of its own.
    bool asked = false;
    QObject::connect(&next, &instance::SingleInstance::activationRequested, [&] { asked = true; });
    start("--ask");
    QElapsedTimer clock;
    clock.start();
    while (holder.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        holder.waitForFinished(20);
    }
    EXPECT_EQ(holder.readAll().trimmed(), QByteArray("answered"));
    EXPECT_TRUE(asked);
}

TEST_F(SingleInstanceTest, NoAnswerWithinTheTimeIsNoHandOver) {
    instance::SingleInstance first(kName);
    ASSERT_TRUE(first.isFirst());
    // This process holds the lock but does not serve requests while it
    // waits, the way a hung copy would.
    instance::SingleInstance second(kName);
    EXPECT_FALSE(second.isFirst());
    EXPECT_FALSE(second.askRunningInstance(300));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold") return holdInstance(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--ask") return askInstance(QString::fromLocal8Bit(argv[2]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
