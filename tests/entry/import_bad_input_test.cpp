// Damaged files given to the imports: each is named with what is wrong with
// it, nothing of it is stored, and the files beside it still come in.
#include <gmock/gmock.h>

#include <fstream>

#include "datamodule_fixture.h"
#include "import_dbf_files.h"
#include "imports/dbf_import.h"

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

}  // namespace
}  // namespace datamodule_test
