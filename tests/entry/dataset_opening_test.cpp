// Opening a table file for a schema alone, without a table: what each
// option lets it do to a file that is missing, of another layout, or no
// table at all, what the report says, and that a file it may not touch is
// left byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "dataset/table_opening.h"
#include "test_status.h"

using namespace ambrel::dataset;
namespace fs = std::filesystem;

namespace {

// Builds the schema every open in the fixture expects: a NAME text column of the given width plus
// the IPU auto-increment column; the fixture uses width 3, so a file written five wide does not
// match it.
Schema namesSchema(int width) { return {"Names", {textColumn("NAME", width), autoIncColumn("IPU")}}; }

// Reads the whole file as raw bytes so a test can compare it against an earlier reading and show
// it was not touched.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class OpeningTest : public ::testing::Test {
protected:
    // The random suffix gives each run its own directory, so runs at the same time do not share
    // files.
    fs::path dir = fs::temp_directory_path() / ("dataset-opening-test-" + std::to_string(std::random_device{}()));
    fs::path file = dir / "Names.cds";
    RowStore store{namesSchema(3)};
    std::vector<int> fileColumn;
    std::unique_ptr<TableFile> opened;
    OpenReport report;

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        // Closes the opened table file before its directory is deleted.
        opened.reset();
        fs::remove_all(dir);
    }
    // Every call opens against the width-3 schema and overwrites the shared report, store,
    // fileColumn and opened, which the tests then inspect.
    Status open(const OpenOptions& options) {
        return openTableFile(file, namesSchema(3), options, report, store, fileColumn, opened);
    }
    // A file of names five wide holding "ABCDE" and "XY".
    void writeWideFile() {
        const std::vector<std::string> names{"ABCDE", "XY"};
        // Counts the rows handed out; the callback returns false once both names are given, which
        // ends the file. Trace: first call gives "ABCDE" with IPU 1 and key 1, second gives "XY"
        // with IPU 2 and key 2, third stops.
        std::size_t next = 0;
        ASSERT_OK(TableFile::create(file, "Names", {{"NAME", ColumnType::Text, 5}, {"IPU", ColumnType::AutoInc, 0}},
                                    [&](std::int64_t& key, std::vector<Value>& values) {
                                        if (next == names.size()) return false;
                                        values = {Value::text(names[next]), Value::integer(std::int64_t(next + 1))};
                                        key = std::int64_t(++next);
                                        return true;
                                    }));
    }
    std::vector<std::string> loadedNames() const {
        std::vector<std::string> out;
        // Slots up to slotLimit may include dead ones, so only alive slots count; a null NAME is
        // listed as "".
        for (Slot s = 0; s < store.slotLimit(); ++s)
            if (store.alive(s)) out.push_back(store.isNull(s, 0) ? "" : std::string(store.textView(s, 0)));
        return out;
    }
};

TEST_F(OpeningTest, AMissingFileIsCreatedOnlyWhenAllowed) {
    // Only createMissing is turned off; the other options keep their defaults.
    EXPECT_TRUE(open({.createMissing = false}).isFailed());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(opened);

    ASSERT_OK(open({}));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Created);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->columns().size(), 2u);
    EXPECT_EQ(opened->columns()[0].width, 3);
    EXPECT_EQ(store.count(), 0u);
    // Each schema column maps to its position in the new file, here 0 and 1.
    EXPECT_EQ(fileColumn, (std::vector<int>{0, 1}));
}

TEST_F(OpeningTest, AnotherWidthIsRebuiltKeepingTheRowsCutToIt) {
    writeWideFile();
    ASSERT_OK(open({}));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Repaired);
    EXPECT_NE(report.notice.find("NAME"), std::string::npos) << report.notice;
    // The rebuilt file keeps both rows cut to width 3: "ABCDE" becomes "ABC", while "XY" already
    // fits.
    EXPECT_EQ(loadedNames(), (std::vector<std::string>{"ABC", "XY"}));
    EXPECT_EQ(opened->columns()[0].width, 3);
}

// A file of an earlier layout that lacks only columns added since gets
// them, empty, without a word; one that lacks another column is not of
// this table's layout.
TEST_F(OpeningTest, AFileWithoutTheColumnsAddedSinceGetsThemEmpty) {
    const auto schema = [](bool later) {
        ColumnDef size = int32Column("SIZE");
        return Schema{"Names", {textColumn("NAME", 5), later ? addedLater(size) : size, autoIncColumn("IPU")}};
    };
    writeWideFile();
    RowStore names{schema(true)};
    // The file has no SIZE column, but since it is marked as added later the open counts as plain
    // Opened and fills SIZE, column 1, with null.
    ASSERT_OK(openTableFile(file, schema(true), {}, report, names, fileColumn, opened));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Opened);
    EXPECT_EQ(report.notice, "");
    ASSERT_EQ(opened->columns().size(), 3u);
    ASSERT_EQ(names.count(), 2u);
    for (Slot s = 0; s < names.slotLimit(); ++s)
        if (names.alive(s)) EXPECT_TRUE(names.isNull(s, 1));
    opened.reset();

    // Writes the two-column file again so the second open starts from the same input as the first.
    writeWideFile();
    RowStore other{schema(false)};
    ASSERT_OK(openTableFile(file, schema(false), {.repairLayout = false}, report, other, fileColumn, opened));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::SetAside);
}

TEST_F(OpeningTest, AFileItMayNotRepairIsSetAsideOrLeftAsItWas) {
    writeWideFile();
    const std::string before = bytesOf(file);
    // With both repair and set-aside off, the open must fail and leave the store empty.
    EXPECT_TRUE(open({.repairLayout = false, .setAsideBroken = false}).isFailed());
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(store.count(), 0u);

    // Setting aside keeps the old bytes in asideFile and opens a new empty table of width 3.
    ASSERT_OK(open({.repairLayout = false}));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::SetAside);
    EXPECT_EQ(bytesOf(report.asideFile), before);
    EXPECT_EQ(store.count(), 0u);
    EXPECT_EQ(opened->columns()[0].width, 3);
}

TEST_F(OpeningTest, AFileThatIsNoTableIsSetAsideOnlyWhenAllowed) {
    // 4096 bytes of 'x' are no table file at all.
    std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    EXPECT_TRUE(open({.setAsideBroken = false}).isFailed());
    EXPECT_EQ(bytesOf(file), std::string(4096, 'x'));

    ASSERT_OK(open({}));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::SetAside);
    EXPECT_EQ(bytesOf(report.asideFile), std::string(4096, 'x'));
    // The notice must name the file the old contents were moved to.
    EXPECT_NE(report.notice.find(report.asideFile.filename().string()), std::string::npos) << report.notice;
    EXPECT_EQ(store.count(), 0u);
}

}  // namespace
