#include "file_output/whole_file.h"

#include <sys/stat.h>

#include <gmock/gmock.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "file_output/system_errors.h"
#include "file_size_limit.h"
#include "permissions_bind.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("whole-file-test-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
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

TEST_F(WholeFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    EXPECT_TRUE(fileio::writeWholeFile(file(), "first\r\n").ok());
    EXPECT_EQ(read(file()), "first\r\n");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fileio::writeWholeFile(file(), "second\r\n").ok());
    EXPECT_EQ(read(file()), "second\r\n");
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_THAT(names(), ElementsAre("00001.txt"));
}

TEST_F(WholeFileTest, ALinkKeepsPointingAtTheFileThatGetsTheContent) {
    put(file(), old);
    fs::create_symlink(file(), folder / "link.txt");
    EXPECT_TRUE(fileio::writeWholeFile(folder / "link.txt", "new").ok());
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(read(file()), "new");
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

TEST_F(WholeFileTest, AMissingFolderOrAFolderInTheWayIsTold) {
    EXPECT_EQ(fileio::writeWholeFile(folder / "none" / "a.txt", "x").reason(),
              "Папка «" + (folder / "none").string() + "» не найдена.");
    fs::create_directory(file());
    EXPECT_EQ(fileio::writeWholeFile(file(), "x").reason(), "Это папка, а не файл.");
    EXPECT_TRUE(fs::is_directory(file()));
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
