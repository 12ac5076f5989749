// Damaged files given to the imports: each is named with what is wrong with
// it, nothing is taken from it unseen, and the files beside it still come in.
#include <gmock/gmock.h>

#include <fstream>

#include "datamodule_fixture.h"
#include "import_dbf_files.h"
#include "imports/dbf_import.h"
#include "imports/pack_import.h"

namespace datamodule_test {
namespace {

using ambrel::imports::DbfRun;
using ambrel::imports::importDbfFolder;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

class DamagedDbfTest : public DataModuleTest {
protected:
    fs::path old;  // the earlier version's folder

    void SetUp() override {
        DataModuleTest::SetUp();
        old = dir / "old";
        fs::create_directories(old);
    }
    // A file of ПУ-1 documents with these surnames.
    fs::path documents(const char* name, std::initializer_list<const char*> surnames) {
        dbf_files::DbfFile file(old / name, dbf_files::layout("anketa"));
        for (const char* surname : surnames) file.add({{"CTIPF", "Р"}, {"CFZL", surname}});
        file.write();
        return old / name;
    }
    // Overwrites bytes of a file in place.
    static void patch(const fs::path& file, std::streamoff at, std::string_view bytes) {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(at);
        f.write(bytes.data(), std::streamsize(bytes.size()));
    }
    int count(TableId id) { return t(id).count({}, Scope::AllRows); }
};

// The record count stands in the header; a damaged header may promise
// billions of records that the file does not hold.
TEST_F(DamagedDbfTest, AHeaderPromisingMoreRecordsThanTheFileHoldsNamesTheFile) {
    const fs::path damaged = documents("anketa.dbf", {"ПЕРВЫЙ", "ВТОРОЙ"});
    patch(damaged, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    dbf_files::DbfFile(old / "staj.dbf", dbf_files::layout("staj")).add({{"CNZL", "1"}}).write();
    const auto result = importDbfFolder(*module, old, DbfRun::Menu);
    EXPECT_TRUE(result.found);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_THAT(result.problems[0], HasSubstr(damaged.string()));
    EXPECT_THAT(result.problems[0], HasSubstr("обрезан"));
    EXPECT_EQ(count(TableId::OPU1), 0);
}

TEST_F(DamagedDbfTest, AFolderNamedLikeATableIsNamedAsAFolder) {
    fs::create_directories(old / "anketa.dbf");
    const auto result = importDbfFolder(*module, old, DbfRun::Menu);
    EXPECT_FALSE(result.found);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], "«" + (old / "anketa.dbf").string() + "»: это папка, а не файл таблицы.");
}

// A link whose file is gone: found by its name, it does not open.
TEST_F(DamagedDbfTest, AFileThatDoesNotOpenSaysWhyInRussian) {
    fs::create_symlink(old / "gone.dbf", old / "anketa.dbf");
    const auto result = importDbfFolder(*module, old, DbfRun::Menu);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], "«" + (old / "anketa.dbf").string() + "»: файл не открывается: файла нет.");
}

// ---- electronic document files ------------------------------------------------

class DamagedPackFileTest : public DataModuleTest {
protected:
    // Lines in UTF-8, written in Windows-1251, with bytes of their own after.
    fs::path pack(const std::string& lines, const std::string& after = {}) {
        const fs::path file = dir / "00012.txt";
        std::ofstream(file, std::ios::binary) << codec::fromUtf8(lines) << after;
        return file;
    }
    // In the table's order.
    std::vector<std::string> surnames() {
        std::vector<std::string> out;
        t(TableId::OPU1).forEach({}, Scope::AllRows, [&](const RowRef& r) { out.push_back(codec::toUtf8(r.text("CFZL"))); });
        return out;
    }
};

const std::string kPu1Head = "ЗГЛВ=1.3=\r\n<ПАЧК=100000007=123456789=ООО РОМАШКА=12= = =1=\r\nТИПД=ПУ-1=3=>\r\n";

// A NUL ends a pack file's text for every reader; what follows it in a
// damaged file is not read, and the user is told where the reading stopped.
TEST_F(DamagedPackFileTest, TextAfterANulIsNotLoadedAndTheUserIsToldWhere) {
    const auto told = ambrel::imports::importFromText(
        *module, pack(kPu1Head + "<ПУ-1=Р=1=ПЕРВЫЙ=И=И=>\r\n<ПУ-1=Р=1=ВТО",
                      std::string(1, '\0') + codec::fromUtf8("РОЙ=И=И=>\r\n<ПУ-1=Р=1=ТРЕТИЙ=И=И=>\r\n")),
        false);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->caption, "Предупреждение");
    EXPECT_EQ(told->text, "Файл «00012.txt» прочитан до символа NUL в строке 5: то, что записано в файле после него, не загружено.");
    EXPECT_EQ(surnames(), (std::vector<std::string>{"ВТО", "ПЕРВЫЙ"}));
}

// Documents that all stand after the NUL are not said to be missing from
// the file.
TEST_F(DamagedPackFileTest, ANulBeforeEveryDocumentIsNamedAsTheReason) {
    const auto told = ambrel::imports::importFromText(
        *module, pack("ЗГЛВ=1.3=", std::string(1, '\0') + codec::fromUtf8("\r\n<ПУ-1=Р=1=ПЕРВЫЙ=И=И=>\r\n")), false);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text, "Файл «00012.txt» прочитан до символа NUL в строке 1: то, что записано в файле после него, не загружено.");
    EXPECT_TRUE(surnames().empty());
}

// Zeros at the end of a file, as a system leaves them after a crash, hold
// nothing that could be lost.
TEST_F(DamagedPackFileTest, OnlyNulsAtTheEndSayNothing) {
    EXPECT_EQ(ambrel::imports::importFromText(*module, pack(kPu1Head + "<ПУ-1=Р=1=ПЕРВЫЙ=И=И=>\r\n", std::string(512, '\0')), false),
              std::nullopt);
    EXPECT_EQ(surnames(), std::vector<std::string>{"ПЕРВЫЙ"});
}

}  // namespace
}  // namespace datamodule_test
