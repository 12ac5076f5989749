#include "file_output/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

#include "file_output/system_errors.h"
#include "file_size_limit.h"
#include "permissions_bind.h"
#include "watchdog.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("whole-file-test-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fileio::setWriterStepHook({});
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path folder;
    fs::path file() const { return folder / "00001.txt"; }
    const std::string old = std::string(4096, 'o');
};

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Names as long as the file system allows (255 bytes), whose temporary
// files' names must be cut short: to the first 243 bytes of a Latin name,
// to a whole letter of a Cyrillic one (two bytes each).
struct LongName {
    std::string name, temporaryStart;
};
const LongName kLongNames[] = {
    {std::string(247, 'a'), "." + std::string(243, 'a') + "."},
    {std::string(255, 'b'), "." + std::string(243, 'b') + "."},
    {repeated("ж", 125) + ".txt", "." + repeated("ж", 121) + "."},
};

TEST_F(WholeFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    EXPECT_TRUE(fileio::writeWholeFile(file(), "first\r\n").ok());
    EXPECT_EQ(read(file()), "first\r\n");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fileio::writeWholeFile(file(), "second\r\n").ok());
    EXPECT_EQ(read(file()), "second\r\n");
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_THAT(names(), ElementsAre("00001.txt"));
}

// A link is written through, whether the file it names is there or not
// yet, a relative name read from the link's folder and a link to a link
// followed to its end: the link stays a link.
TEST_F(WholeFileTest, ALinkKeepsPointingAtTheFileThatGetsTheContent) {
    fs::create_directory(folder / "sub");
    put(file(), old);
    const struct {
        const char* name;
        fs::path pointsTo;
        fs::path written;
    } cases[] = {
        {"to-a-file", file(), file()},
        {"to-a-missing-file", folder / "sub" / "new.txt", folder / "sub" / "new.txt"},
        {"relative", "sub/other.txt", folder / "sub" / "other.txt"},
        {"to-a-link", "relative", folder / "sub" / "other.txt"},
    };
    for (const auto& [name, pointsTo, written] : cases) {
        SCOPED_TRACE(name);
        fs::create_symlink(pointsTo, folder / name);
        int error = -1;
        EXPECT_EQ(fileio::writtenFile(folder / name, error), written);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(fileio::writeWholeFile(folder / name, name).ok());
        EXPECT_TRUE(fs::is_symlink(folder / name));
        EXPECT_EQ(read(written), name);
    }
}

// Another user, as the tests have one: root gives a link away with lchown.
constexpr uid_t kOtherUser = 65534;

// Makes a link at `at` to `to` that another user owns; false when this
// user cannot give it away.
bool plantOthersLink(const fs::path& to, const fs::path& at) {
    fs::create_symlink(to, at);
    return ::lchown(at.c_str(), kOtherUser, kOtherUser) == 0;
}

// A link that another user planted, as one may in a shared folder, is
// never written through, nor looked through to tell whether the write may
// go: it ends the chain, and the new file takes its place, for this
// user's eyes only. A link of this user's own that leads to one is
// followed up to it.
TEST_F(WholeFileTest, AnotherUsersLinkIsReplacedNotWrittenThrough) {
    fs::create_directory(folder / "mine");
    const fs::path victim = folder / "mine" / "victim.txt";
    const struct {
        const char* what;
        fs::path path;      // the name written
        fs::path link;      // another user's, which gets the content in its place
        fs::path pointsTo;  // what that link names
    } cases[] = {
        {"to a file of this user's", folder / "errors.txt", folder / "errors.txt", victim},
        {"to a file not there yet", folder / "errorskv.txt", folder / "errorskv.txt", folder / "mine" / "new.txt"},
        {"to a folder", folder / "veskor.INI", folder / "veskor.INI", folder / "mine"},
        {"behind a link of this user's", folder / "own", folder / "mine" / "others", victim},
    };
    fs::create_symlink("mine/others", folder / "own");
    for (const auto& [what, path, link, pointsTo] : cases) {
        SCOPED_TRACE(what);
        put(victim, old);
        if (!plantOthersLink(pointsTo, link)) GTEST_SKIP() << "this user cannot give a link to another";
        int error = -1;
        EXPECT_EQ(fileio::writtenFile(path, error), link);
        EXPECT_EQ(error, 0);
        const fileio::WriteResult result = fileio::writeWholeFile(path, what);
        EXPECT_TRUE(result.ok()) << result.reason();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
        EXPECT_EQ(read(link), what);
        // What it holds may have been read through the link: not for the
        // link's owner to read.
        EXPECT_EQ(fs::status(link).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(read(victim), old);
        EXPECT_FALSE(fs::exists(folder / "mine" / "new.txt"));
    }
    EXPECT_TRUE(fs::is_symlink(folder / "own"));
}

// In a shared folder (mode 1777) of another user, this user may not
// replace that user's link: nothing is written, and the link stays.
TEST_F(WholeFileTest, AnotherUsersLinkThatMayNotBeReplacedLeavesEverythingAsItWas) {
    const fs::path shared = folder / "shared", victim = folder / "victim.txt";
    fs::create_directory(shared);
    put(victim, old);
    if (!plantOthersLink(victim, shared / "errors.txt") || ::chown(shared.c_str(), kOtherUser, kOtherUser) != 0)
        GTEST_SKIP() << "this user cannot give files to another";
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fileio::WriteResult written;
    {
        const test_support::PermissionsBind bound;
        written = fileio::writeWholeFile(shared / "errors.txt", "new");
    }
    EXPECT_EQ(written.error, EPERM);
    EXPECT_EQ(read(victim), old);
    EXPECT_TRUE(fs::is_symlink(shared / "errors.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1) << "no temporary file is left";
}

// A file made new never takes the place of anything under its name, nor
// writes through a link there, whether it leads anywhere or not.
TEST_F(WholeFileTest, ANewFileIsMadeOnlyWhereNothingIs) {
    put(file(), old);
    fs::create_symlink(file(), folder / "link");
    fs::create_symlink(folder / "none", folder / "dangling");
    for (const char* name : {"00001.txt", "link", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fileio::writeNewFile(folder / name, "new"), -EEXIST);
    }
    EXPECT_EQ(read(file()), old);
    EXPECT_FALSE(fs::exists(folder / "none"));

    const int made = fileio::writeNewFile(folder / "made", "new");
    ASSERT_GE(made, 0);
    ::close(made);
    EXPECT_EQ(read(folder / "made"), "new");
    EXPECT_EQ(fileio::writeNewFile(folder / "none" / "a", "x"), -ENOENT);
}

TEST_F(WholeFileTest, ALinkIntoAMissingFolderOrALoopOfLinksIsNotWritten) {
    fs::create_symlink(folder / "none" / "a.txt", folder / "link.txt");
    EXPECT_EQ(fileio::writeWholeFile(folder / "link.txt", "x").reason(),
              "Папка «" + (folder / "none").string() + "» не найдена.");
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    EXPECT_EQ(fileio::writeWholeFile(folder / "loop-a", "x").error, ELOOP);
    int error = 0;
    EXPECT_EQ(fileio::writtenFile(folder / "loop-a", error), fs::path());
    EXPECT_EQ(error, ELOOP);
    EXPECT_EQ(fileio::writtenFile(file(), error), file());
    EXPECT_EQ(error, 0);
    EXPECT_THAT(names(), ElementsAre("link.txt", "loop-a", "loop-b"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
}

// The disk fills while the file is written: whether at its first byte or
// past its buffer, the old file stays as it was and nothing is left beside it.
TEST_F(WholeFileTest, ADiskThatFillsLeavesTheOldFileAsItWas) {
    for (const rlim_t room : {rlim_t(0), rlim_t(100), rlim_t(70000)}) {
        SCOPED_TRACE(room);
        put(file(), old);
        fileio::WriteResult written;
        {
            const test_support::FileSizeLimit full(room);
            written = fileio::writeWholeFile(file(), std::string(100000, 'n'));
        }
        EXPECT_EQ(written.error, EFBIG);
        EXPECT_EQ(written.reason(), "Превышен наибольший допустимый размер файла.");
        EXPECT_EQ(read(file()), old);
        EXPECT_THAT(names(), ElementsAre("00001.txt"));
    }
    const test_support::FileSizeLimit roomEnough(100);
    EXPECT_TRUE(fileio::writeWholeFile(file(), std::string(100, 'n')).ok());
}

TEST_F(WholeFileTest, AFileThatMayNotBeWrittenIsNotReplaced) {
    put(file(), old);
    fs::permissions(file(), fs::perms::owner_read);
    fileio::WriteResult written;
    {
        const test_support::PermissionsBind bound;
        written = fileio::writeWholeFile(file(), "new");
    }
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.reason(), "Файл доступен только для чтения.");
    EXPECT_EQ(read(file()), old);
}

TEST_F(WholeFileTest, AFolderThatMayNotBeWrittenIsNamed) {
    put(file(), old);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    fileio::WriteResult written;
    {
        const test_support::PermissionsBind bound;
        written = fileio::writeWholeFile(file(), "new");
    }
    EXPECT_EQ(written.error, EACCES);
    EXPECT_EQ(written.reason(), "Нет прав на запись в папку «" + folder.string() + "».");
    EXPECT_EQ(read(file()), old);
}

// However long a name the file system allows, the temporary file's name is
// cut to fit beside it.
TEST_F(WholeFileTest, AnyNameTheFileSystemAllowsIsWritten) {
    for (const auto& [name, temporaryStart] : kLongNames) {
        SCOPED_TRACE(name);
        std::string temporary;
        fileio::setWriterStepHook([&](fileio::WriterStep, const fs::path& made) { temporary = made.filename(); });
        const fileio::WriteResult written = fileio::writeWholeFile(folder / name, name);
        EXPECT_TRUE(written.ok()) << written.reason();
        EXPECT_EQ(read(folder / name), name);
        EXPECT_TRUE(temporary.starts_with(temporaryStart)) << temporary;
    }
    EXPECT_EQ(names().size(), std::size(kLongNames));
}

// A sweep at each step of a writer, even the weakest: just after its
// temporary file is made, before it is locked (the writer finds its file
// gone and takes another name), and once the file is written and closed,
// before it takes the target's place (a second descriptor keeps the lock).
TEST_F(WholeFileTest, ASweepAtAnyStepOfAWriterLeavesItsWriteWhole) {
    const std::pair<fileio::WriterStep, const char*> steps[] = {
        {fileio::WriterStep::Created, "made, not locked"},
        {fileio::WriterStep::Locked, "locked"},
        {fileio::WriterStep::Closed, "written and closed"},
    };
    for (const auto& [step, stepName] : steps) {
        SCOPED_TRACE(stepName);
        put(file(), old);
        int swept = 0;
        fileio::setWriterStepHook([&](fileio::WriterStep reached, const fs::path&) {
            if (reached == step && swept++ == 0) fileio::removeStaleTemporaries(folder);
        });
        const fileio::WriteResult written = fileio::writeWholeFile(file(), "new");
        EXPECT_TRUE(written.ok()) << written.reason();
        EXPECT_EQ(read(file()), "new");
        EXPECT_THAT(names(), ElementsAre("00001.txt"));
    }
}

// A file system that cannot sync at all answers EINVAL, as the system does
// for a named pipe: there is nothing to sync. Any other failure is told.
TEST_F(WholeFileTest, WhatCannotBeSyncedAtAllIsNothingToSync) {
    EXPECT_TRUE(fileio::syncToDisk(folder));
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);  // opening it to read then does not wait
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(fileio::syncToDisk(pipe));
    ::close(writer);
    errno = 0;
    EXPECT_FALSE(fileio::syncToDisk(folder / "none"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WholeFileTest, AMissingFolderOrAFolderInTheWayIsTold) {
    EXPECT_EQ(fileio::writeWholeFile(folder / "none" / "a.txt", "x").reason(),
              "Папка «" + (folder / "none").string() + "» не найдена.");
    fs::create_directory(file());
    EXPECT_EQ(fileio::writeWholeFile(file(), "x").reason(), "Это папка, а не файл.");
    EXPECT_TRUE(fs::is_directory(file()));
}

// A writer in a child process, stopped once its temporary file is made: at
// once, killed as a power cut or a killed program stops it, or held until
// the test lets it go on.
class StoppedWriterTest : public WholeFileTest {
protected:
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        WholeFileTest::TearDown();
    }

    // A writer of the target killed between making its temporary file and
    // putting it in the target's place: the temporary file stays.
    void killWriter(const fs::path& target) {
        const pid_t killed = ::fork();
        if (killed == 0) {
            fileio::setWriterStepHook([](fileio::WriterStep step, const fs::path&) {
                if (step == fileio::WriterStep::Locked) std::raise(SIGKILL);
            });
            (void)fileio::writeWholeFile(target, "lost");
            std::_Exit(3);
        }
        int status = 0;
        ::waitpid(killed, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    // A writer of the target that waits, its temporary file made, until
    // resumed; its exit status is 0 once it has written.
    void startHeldWriter(const fs::path& target, const std::string& content) {
        int ready[2], resume[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(resume), 0);
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(resume[1]);
            fileio::setWriterStepHook([&](fileio::WriterStep step, const fs::path&) {
                if (step != fileio::WriterStep::Locked) return;
                char c = 'r';
                (void)!::write(ready[1], &c, 1);
                (void)!::read(resume[0], &c, 1);
            });
            std::_Exit(fileio::writeWholeFile(target, content).ok() ? 0 : 3);
        }
        ::close(ready[1]);
        ::close(resume[0]);
        resumeFd = resume[1];
        char c = 0;
        const test_support::Watchdog watchdog(std::chrono::seconds(30), "the held writer's start");
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
    }

    int resumeHeldWriter() {
        ::close(resumeFd);
        int status = 0;
        const test_support::Watchdog watchdog(std::chrono::seconds(30), "the held writer's end");
        ::waitpid(child, &status, 0);
        child = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t child = 0;
    int resumeFd = -1;
    const std::string kTemporary = "\\.00001\\.txt\\.[0-9]+\\.tmp";
};

TEST_F(StoppedWriterTest, AKilledWritersTemporaryFileGoesWithTheNextWriteOfItsTarget) {
    put(file(), old);
    killWriter(file());
    ASSERT_THAT(names(), ElementsAre(MatchesRegex(kTemporary), "00001.txt"));
    EXPECT_EQ(read(file()), old);

    EXPECT_TRUE(fileio::writeWholeFile(file(), "new").ok());
    EXPECT_THAT(names(), ElementsAre("00001.txt"));
    EXPECT_EQ(read(file()), "new");
}

// A killed writer of a long target leaves a temporary file whose name is
// cut short: the next write of that target and the sweep of its folder
// find it.
TEST_F(StoppedWriterTest, AKilledWritersShortenedTemporaryFileIsSwept) {
    const std::pair<const char*, std::function<void(const fs::path&)>> sweeps[] = {
        {"the next write", [](const fs::path& target) { EXPECT_TRUE(fileio::writeWholeFile(target, "new").ok()); }},
        {"the folder's sweep", [this](const fs::path&) { fileio::removeStaleTemporaries(folder); }},
    };
    for (const auto& [name, temporaryStart] : kLongNames)
        for (const auto& [sweepName, sweep] : sweeps) {
            SCOPED_TRACE(name + ", " + sweepName);
            const fs::path target = folder / name;
            put(target, old);
            killWriter(target);
            const std::vector<std::string> left = names();
            ASSERT_EQ(left.size(), 2u);
            EXPECT_TRUE(left[0].starts_with(temporaryStart) && left[0].ends_with(".tmp")) << left[0];

            sweep(target);
            EXPECT_THAT(names(), ElementsAre(name));
            fs::remove(target);
        }
}

// The sweep at a program's start takes the temporary files of every target.
TEST_F(StoppedWriterTest, TheSweepOfAFolderTakesTheTemporaryFilesOfKilledWriters) {
    put(file(), old);
    killWriter(file());
    killWriter(folder / "settings.INI");
    ASSERT_EQ(names().size(), 3u);

    fileio::removeStaleTemporaries(folder);
    EXPECT_THAT(names(), ElementsAre("00001.txt"));
    EXPECT_EQ(read(file()), old);
}

// Another write of the same target and the sweep leave the temporary file
// of a writer at work alone; that writer then ends as usual, last.
TEST_F(StoppedWriterTest, AWriterAtWorkKeepsItsTemporaryFile) {
    put(file(), old);
    startHeldWriter(file(), "held");
    ASSERT_THAT(names(), ElementsAre(MatchesRegex(kTemporary), "00001.txt"));

    EXPECT_TRUE(fileio::writeWholeFile(file(), "meanwhile").ok());
    fileio::removeStaleTemporaries(folder);
    EXPECT_THAT(names(), ElementsAre(MatchesRegex(kTemporary), "00001.txt"));
    EXPECT_EQ(read(file()), "meanwhile");

    EXPECT_EQ(resumeHeldWriter(), 0);
    EXPECT_THAT(names(), ElementsAre("00001.txt"));
    EXPECT_EQ(read(file()), "held");
}

// Only names made as the writer makes them are swept, and only plain files;
// a folder that cannot be read is left without a fault.
TEST_F(WholeFileTest, TheSweepTakesOnlyTheWritersOwnNames) {
    for (const char* name : {".00001.txt.123456.tmp", ".00001.txt.7.tmp", ".a.b.42.tmp", ".file.tmp.000001.tmp"})
        put(folder / name, "stale");
    std::vector<std::string> kept = {"..123.tmp", ".00001.txt.1234567.tmp", ".00001.txt.12a4.tmp",
                                           ".00001.txt.123456.tmp.bak", ".00001.txt.tmp", ".folder.1.tmp",
                                           ".link.1.tmp", "00001.txt", "00001.txt.123456.tmp"};
    std::sort(kept.begin(), kept.end());
    for (const std::string& name : kept) put(folder / name, "kept");
    fs::remove(folder / ".folder.1.tmp");
    fs::create_directory(folder / ".folder.1.tmp");
    fs::remove(folder / ".link.1.tmp");
    fs::create_symlink("00001.txt", folder / ".link.1.tmp");

    fileio::removeStaleTemporaries(folder);
    fileio::removeStaleTemporaries(folder / "none");
    EXPECT_EQ(names(), kept);
    EXPECT_EQ(read(file()), "kept");
}

// What the user can meet is said in Russian; anything else by its code.
TEST(SystemErrorsTest, SayWhatWentWrongInRussian) {
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "На диске нет места."},
        {EDQUOT, "На диске нет места."},
        {EACCES, "Нет прав доступа."},
        {EPERM, "Нет прав доступа."},
        {EROFS, "Диск доступен только для чтения."},
        {ENOENT, "Файл или папка не найдены."},
        {EFBIG, "Превышен наибольший допустимый размер файла."},
        {EIO, "Ошибка ввода-вывода на диске."},
        {EXDEV, "Ошибка системы, код 18."},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(fileio::reasonText(error), text) << error;
    EXPECT_EQ(fileio::reasonText(std::make_error_code(std::errc::no_space_on_device)), "На диске нет места.");
    EXPECT_EQ(fileio::exceptionText(std::bad_alloc()), "Недостаточно памяти для выполнения операции.");
}

}  // namespace
