// The whole-file services around the check: loading, "data.tmp", the
// folder, the result codes, the state a check leaves, the control number.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <limits>
#include <stdexcept>
#include <random>
#include <string>
#include <utility>

#include "check_engine.h"
#include "check_folder.h"
#include "clock.h"
#include "codec/cp1251.h"
#include "file_size_limit.h"
#include "library_state.h"
#include "nortak.h"
#include "permissions_bind.h"
#include "whole_file_check.h"

using namespace codec::literals;

namespace {

namespace fs = std::filesystem;

std::string lines(std::initializer_list<std::string_view> list) {
    std::string text;
    for (const auto line : list) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A valid pack header without documents: nothing to report.
const std::string kValidFile = lines({"ЗГЛВ=1.3="_w, "<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="_w,
                                      "ТИПД=ПУ-2=1= = = =>"_w});
// A file of one header line: one error.
const std::string kHeaderOnly = lines({"ЗГЛВ=1.3="_w});

class CheckFileShell : public ::testing::Test {
protected:
    void SetUp() override { nortak::state() = nortak::LibraryState{}; }
    // Checks the text as the file "00001.txt" of the folder.
    double check(const std::string& text) {
        const std::string file = folder.write("00001.txt", text);
        return CHECKFILE(file.c_str(), folder.path().c_str());
    }
    checktest::Folder folder;
    const nortak::FixedToday today{std::chrono::year{2004} / 6 / 15};
};

}  // namespace

TEST_F(CheckFileShell, FolderWithOrWithoutItsFinalSeparator) {
    const std::string file = folder.write("00001.txt", kHeaderOnly);
    std::string bare = folder.path();
    bare.pop_back();
    for (const std::string& given : {bare, bare + "/", bare + "\\"}) {
        fs::remove(folder.path() + "errors.txt");
        EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), given.c_str()), 1.0) << given;
        EXPECT_TRUE(folder.has("errors.txt")) << given;
        EXPECT_TRUE(folder.has("errorskv.txt")) << given;
        EXPECT_FALSE(folder.has("data.tmp")) << given;
    }
    EXPECT_FALSE(fs::exists(bare + "\\errors.txt"));
}

TEST_F(CheckFileShell, MissingFileLeavesTheReportsAsTheyWere) {
    folder.write("errors.txt", "earlier");
    const std::string missing = folder.path() + "00001.txt";
    EXPECT_DOUBLE_EQ(CHECKFILE(missing.c_str(), folder.path().c_str()), -1.0);
    EXPECT_EQ(folder.read("errors.txt"), "earlier");
    EXPECT_DOUBLE_EQ(CHECKFILE(folder.path().c_str(), folder.path().c_str()), -1.0) << "a folder is no file";
}

TEST_F(CheckFileShell, UnknownCodePageWritesNoReport) {
    for (const std::string& text : {std::string(), std::string(" ЗГЛВ=1.3=\r\n"_w), std::string("згла=1.3="_w),
                                    "\xEF\xBB\xBF" + kValidFile, std::string("\x87\x83\x8B\x82\r\n")}) {
        const std::string file = folder.write("00001.txt", text);
        EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), folder.path().c_str()), -2.0) << text;
        EXPECT_FALSE(folder.has("errors.txt"));
        EXPECT_FALSE(folder.has("data.tmp"));
    }
}

TEST_F(CheckFileShell, ReadOnlyTemporaryCopyIsReplacedAndRemoved) {
    const std::string stale = folder.write("data.tmp", "left from an earlier run");
    fs::permissions(stale, fs::perms::owner_read);
    const std::string file = folder.write("00001.txt", kValidFile);
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), folder.path().c_str()), 0.0);
    EXPECT_FALSE(folder.has("data.tmp"));
}

TEST_F(CheckFileShell, TemporaryCopyThatCannotBeDeleted) {
    folder.write("errors.txt", "earlier");
    fs::create_directories(folder.path() + "data.tmp/inside");
    const std::string file = folder.write("00001.txt", kValidFile);
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), folder.path().c_str()), -3.0);
    EXPECT_EQ(folder.read("errors.txt"), "earlier");
}

TEST_F(CheckFileShell, ChecksThatCannotFinishGiveMinusFour) {
    const std::string file = folder.write("00001.txt", kHeaderOnly);
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), ""), -4.0);
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), nullptr), -4.0);
    const std::string missingFolder = folder.path() + "no/such/folder/";
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), missingFolder.c_str()), -4.0);
}

// A check that cannot write a file into the folder leaves the system's
// error number of that write in errno, whatever the cleanup afterwards
// did; a check that failed for another reason leaves 0 there.
TEST_F(CheckFileShell, AFileTheCheckCannotWriteLeavesWhyInErrno) {
    // Every line after the header is an error: the report is many times
    // the file.
    std::string text = kHeaderOnly;
    for (int i = 0; i < 2000; ++i) text += "X\r\n";
    const std::string file = folder.write("00001.txt", text);
    ASSERT_GT(CHECKFILE(file.c_str(), folder.path().c_str()), 1000.0);
    ASSERT_GT(fs::file_size(folder.path() + "errors.txt"), 4 * text.size());
    const auto checked = [&] {
        errno = EBADF;
        const double result = CHECKFILE(file.c_str(), folder.path().c_str());
        return std::pair{result, errno};
    };

    {
        // The report outgrows what a file may hold; so does the temporary
        // copy under a smaller limit.
        const test_support::FileSizeLimit limit(2 * text.size());
        EXPECT_EQ(checked(), std::pair(-4.0, EFBIG)) << "a report file";
    }
    {
        const test_support::FileSizeLimit limit(text.size() / 2);
        EXPECT_EQ(checked(), std::pair(-4.0, EFBIG)) << "the temporary copy";
    }
    for (const char* name : {"errors.txt", "errorskv.txt"}) {
        fs::permissions(folder.path() + name, fs::perms::owner_read);
        {
            const test_support::PermissionsBind bound;
            EXPECT_EQ(checked(), std::pair(-4.0, EACCES)) << name;
        }
        fs::permissions(folder.path() + name, fs::perms::owner_read | fs::perms::owner_write);
    }
    if (fs::exists("/dev/full")) {
        // A report file that leads to a device that is always full.
        fs::remove(folder.path() + "errors.txt");
        fs::create_symlink("/dev/full", folder.path() + "errors.txt");
        EXPECT_EQ(checked(), std::pair(-4.0, ENOSPC)) << "a full disk";
        fs::remove(folder.path() + "errors.txt");
    }
    EXPECT_FALSE(folder.has("data.tmp"));
    const std::string missingFolder = folder.path() + "no/such/folder/";
    errno = EBADF;
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), missingFolder.c_str()), -4.0);
    EXPECT_EQ(errno, ENOENT);
    errno = EBADF;
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), ""), -4.0);
    EXPECT_EQ(errno, 0) << "no folder given: nothing was written";
}

TEST_F(CheckFileShell, OverflowingSumEndsTheCheckAndRestoresTheState) {
    const std::string file = folder.write(
        "00001.txt", lines({"ЗГЛВ=1.3="_w, "<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="_w, "ТИПД=ПУ-3=2= = = =>"_w,
                            "<ПУ-3=И=123456789=3150475A001PB8=ИВАНОВ=И=И=01= = = = =2147483647= = =0=0=01/06/2004=1=2004=>"_w,
                            "<ПУ-3=И=123456789=3150475A001PB8=ИВАНОВ=И=И=01= = = = =1= = =0=0=01/06/2004=1=2004=>"_w}));
    SetModeNotLN(1);
    errno = EBADF;
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), folder.path().c_str()), -4.0);
    EXPECT_EQ(errno, 0) << "no file failed to be written";
    const auto& s = nortak::state();
    EXPECT_EQ(s.withPersonalNumbers, 1);
    EXPECT_EQ(s.observer, nullptr);
    EXPECT_EQ(s.fieldCaption, "");
    EXPECT_FALSE(folder.has("data.tmp"));
    // The library works on afterwards.
    EXPECT_STREQ(CheckA_01_TYP("Р"_w.data()), "");
    EXPECT_STREQ(GetErrorStr(1038), "Ошибка:Реквизит  обязательно должен быть введен"_w.data());
}

TEST_F(CheckFileShell, TooManyRowsInOneDocumentEndTheCheck) {
    std::string text = lines({"ЗГЛВ=1.3="_w, "<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="_w, "ТИПД=ПУ-3=1= = = =>"_w,
                              "<ПУ-3=И=123456789=3150475A001PB8=ИВАНОВ=И=И=01= = = = = = = = =01/06/2004=1=2004="_w});
    for (int i = 0; i < 256; ++i) text += lines({"НЧСЛ=1=0=0=0="_w});
    const std::string file = folder.write("00001.txt", text);
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), folder.path().c_str()), -4.0);
    EXPECT_EQ(nortak::state().activityFlags.contract, 255);
}

TEST_F(CheckFileShell, ACheckCutShortKeepsTheReportLinesMadeBefore) {
    // The pack number does not match the file name; then a document with
    // too many rows ends the check.
    std::string text =
        lines({"ЗГЛВ=1.3="_w, "<ПАЧК=100000007=123456789=ООО РОМАШКА=2= = =1="_w, "ТИПД=ПУ-3=1= = = =>"_w,
               "<ПУ-3=И=123456789=3150475A001PB8=ИВАНОВ=И=И=01= = = = = = = = =01/06/2004=1=2004="_w});
    for (int i = 0; i < 256; ++i) text += lines({"НЧСЛ=1=0=0=0="_w});
    EXPECT_DOUBLE_EQ(check(text), -4.0);
    const std::string message(std::string("Ошибка:Имя файла должно соответствовать номеру пачки"_w));
    EXPECT_EQ(folder.read("errors.txt"), std::string("П [2:5] "_w) + message + "\r\n");
    EXPECT_EQ(folder.read("errorskv.txt"), "\r\n" + message + "\r\n");
}

TEST_F(CheckFileShell, CheckLeavesTheNormalModeAndNoCaption) {
    const std::string file = folder.write("00001.txt", kHeaderOnly);
    EXPECT_EQ(SetModeNotLN(1), 0);
    EXPECT_DOUBLE_EQ(CHECKFILE(file.c_str(), folder.path().c_str()), 1.0);
    EXPECT_EQ(nortak::state().withPersonalNumbers, 1);
    EXPECT_STREQ(GetErrorStr(1038), "Ошибка:Реквизит  обязательно должен быть введен"_w.data());
}

TEST_F(CheckFileShell, VersionIsKeptFromTheLastFileThatNamedOne) {
    // A three-field ТИПД line is complete in "1.1" and short in "1.3".
    const auto withHeader = [](std::string_view header) {
        return lines({header, "<ПАЧК=100000007=123456789=ООО РОМАШКА=1=01/01/2004=31/03/2004=1="_w,
                      "ТИПД=ПУ-2=1=>"_w});
    };
    const std::string unknown = folder.write("00001.txt", withHeader("ЗГЛВ=9.9="_w));
    const std::string v11 = folder.write("00002.txt", withHeader("ЗГЛВ=1.1="_w));
    EXPECT_EQ(nortak::state().formatVersion, "1.3");
    // Fresh library: "1.3" applies (unknown version, ПАЧК name stem fine, ТИПД short).
    EXPECT_DOUBLE_EQ(CHECKFILE(unknown.c_str(), folder.path().c_str()), 2.0);
    EXPECT_DOUBLE_EQ(CHECKFILE(v11.c_str(), folder.path().c_str()), 1.0) << "pack number 1 in file 00002";
    EXPECT_EQ(nortak::state().formatVersion, "1.1");
    EXPECT_DOUBLE_EQ(CHECKFILE(unknown.c_str(), folder.path().c_str()), 1.0) << "only the unknown version";
    EXPECT_EQ(nortak::state().formatVersion, "1.1");
}

TEST_F(CheckFileShell, RowsBeforeAnyHeaderUseWhatTheLastFileLeft) {
    const std::string pack = lines({"ЗГЛВ=1.3="_w, "<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="_w,
                                    "ТИПД=ПУ-2=1= = = =>"_w});
    const std::string orphanRow = pack + lines({"ДВИЖ=ПЕТРОВ=П=П=3150475A001PB8=01/05/2004=01= = = =>"_w});
    const std::string cancelling = pack + lines({"<ПУ-2=О=123456789= = = = =01/06/2004=2=2004=>"_w});
    // In a fresh library the row has no document type: only its place is wrong.
    EXPECT_DOUBLE_EQ(check(orphanRow), 1.0);
    EXPECT_DOUBLE_EQ(check(cancelling), 0.0);
    EXPECT_EQ(nortak::state().recordContext.documentType, "О"_w);
    // The cancelling type carries over: the hiring fields must stay empty.
    EXPECT_DOUBLE_EQ(check(orphanRow), 3.0);
}

TEST(FileSums, StayWithin32Bits) {
    std::int32_t total = 5;
    nortak::addChecked(total, 2147483642);
    EXPECT_EQ(total, 2147483647);
    EXPECT_THROW(nortak::addChecked(total, 1), std::overflow_error);
    total = -5;
    EXPECT_THROW(nortak::addChecked(total, std::numeric_limits<std::int64_t>::max()), std::overflow_error);
    EXPECT_THROW(nortak::addChecked(total, std::numeric_limits<std::int64_t>::min()), std::overflow_error);
    EXPECT_EQ(total, -5);
}

TEST(CheckResult, EncodesErrorsAndWarnings) {
    EXPECT_DOUBLE_EQ(nortak::encodeCounts(3, 12), 3.00012);
    EXPECT_DOUBLE_EQ(nortak::encodeCounts(0, 7), 0.00007);
    EXPECT_DOUBLE_EQ(nortak::encodeCounts(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(nortak::encodeCounts(0, 0), 0.0);
    // Warnings beyond what the fraction holds never spill into the errors.
    EXPECT_DOUBLE_EQ(nortak::encodeCounts(2, 99999), 2.99999);
    EXPECT_DOUBLE_EQ(nortak::encodeCounts(2, 250000), 2.99999);
    for (long long w : {1LL, 7LL, 12345LL, 99999LL})
        EXPECT_EQ(std::llround((nortak::encodeCounts(41, w) - 41) * 100000), w);
}

TEST(ControlNumber, SumsTheFileInGroupsOfFour) {
    checktest::Folder folder;
    const struct {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"", "00000000"},
        {"abc", "61626300"},
        {"abcd", "61626364"},
        {std::string("\xFF\xFF\xFF\xFF\x00\x02\x00\x01", 8), "00020001"},  // both carries
        {std::string("\x00\x00\xFF\xFF\x00\x00\x00\x01", 8), "00010000"},  // low carry into high
        {std::string("\xFF\xFF\x00\x00\x00\x01\x00\x00", 8), "00000001"},  // high carry back into low
        {"abcdabcd", "C2C4C6C8"},
        {"abcde", "C6626364"},
    };
    for (const auto& c : cases) {
        const std::string file = folder.write("00001.txt", c.bytes);
        EXPECT_STREQ(CONTROLNUMBER(file.c_str()), c.expected);
    }
}

TEST(ControlNumber, UnreadableFileGivesTheEmptyText) {
    checktest::Folder folder;
    const std::string missing = folder.path() + "none.txt";
    EXPECT_STREQ(CONTROLNUMBER(missing.c_str()), "");
    EXPECT_STREQ(CONTROLNUMBER(folder.path().c_str()), "");
    EXPECT_STREQ(CONTROLNUMBER(nullptr), "");
}

// Runs body in a child process, which fails when body returns false; true
// when the child has ended well within the time limit. A child still
// running then is killed.
template <typename Body>
static bool endsWellWithin(std::chrono::seconds limit, Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body() ? 0 : 1);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Neither service waits for a pipe or a device to end: both refuse
// anything but a regular file as a file they cannot open.
TEST(NotARegularFile, BothServicesRefuseItAtOnce) {
    checktest::Folder folder;
    folder.write("errors.txt", "earlier");
    const std::string fifo = folder.path() + "pipe.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A pipe nobody writes to, and one whose writer never closes it.
    const std::string openFifo = folder.path() + "open-pipe.txt";
    ASSERT_EQ(mkfifo(openFifo.c_str(), 0600), 0);
    const int writer = open(openFifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);

    for (const std::string& path : {fifo, openFifo, std::string("/dev/zero")}) {
        EXPECT_TRUE(endsWellWithin(std::chrono::seconds(20), [&] {
            return CHECKFILE(path.c_str(), folder.path().c_str()) == -1.0 && folder.read("errors.txt") == "earlier";
        })) << "CHECKFILE " << path;
        EXPECT_TRUE(endsWellWithin(std::chrono::seconds(20), [&] { return *CONTROLNUMBER(path.c_str()) == '\0'; }))
            << "CONTROLNUMBER " << path;
    }
    close(writer);
}

// The control number as its definition reads, one group at a time.
static std::string referenceControlNumber(const std::string& bytes) {
    unsigned hi = 0, lo = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto at = [&](std::size_t k) { return i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u; };
        lo += at(2) * 256 + at(3);
        const unsigned c1 = lo >> 16;
        lo &= 0xFFFF;
        hi += at(0) * 256 + at(1) + c1;
        const unsigned c2 = hi >> 16;
        hi &= 0xFFFF;
        if (c2) lo = (lo + 1) & 0xFFFF;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%04X%04X", hi, lo);
    return text;
}

TEST(ControlNumber, AgreesWithItsDefinitionOnLongFiles) {
    checktest::Folder folder;
    std::mt19937 random(7);
    for (const std::size_t size : {1u, 2u, 3u, 65535u, 65536u, 65537u, 200003u}) {
        std::string bytes(size, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        const std::string file = folder.write("00001.txt", bytes);
        EXPECT_EQ(CONTROLNUMBER(file.c_str()), referenceControlNumber(bytes)) << size;
    }
}
