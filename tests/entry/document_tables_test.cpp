// The program's sixteen tables: a fresh data folder, the two modes' files,
// columns as the files describe them, activity kinds, views, links, the
// logical field index, and files that need repair.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <random>

#include "codec/cp1251.h"
#include "permissions_bind.h"
#include "russian_text.h"
#include "tables/activity_kinds.h"
#include "tables/table_set.h"
#include "test_status.h"

using namespace ambrel::dataset;
using namespace ambrel::tables;
using namespace codec::literals;
namespace fs = std::filesystem;

namespace {

// Each test gets its own data folder under the system temp directory; the random suffix keeps
// repeated or parallel runs apart.
class TableSetTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tables-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    // Runs after failed assertions too, so no test's files reach the next one.
    void TearDown() override { fs::remove_all(dir); }

    // What the program does at start: folders, activity kinds, both sets.
    void start(TableSet& set, bool noPersonalNumbers = false) {
        // The mode is set first so the folders and files made below are those of that mode.
        set.setNoPersonalNumbers(noPersonalNumbers);
        // Called once with false and again with the chosen mode, so in the default mode the same
        // folders are made twice and the second call must accept folders that already exist.
        ASSERT_OK(set.makeDataFolders(false));
        ASSERT_OK(set.makeDataFolders(noPersonalNumbers));
        // Written before the tables open, so VIDD opens with the 52 rows other tests count.
        // ASSERT_OK here leaves only this helper, not the calling test.
        ASSERT_OK(writeDefaultActivityKinds(dir));
        ASSERT_OK(set.openWorkingTables());
        ASSERT_OK(set.openArchiveTables());
        // Done last so views and links point at the working tables, as the view test checks first.
        ASSERT_OK(set.showWorkingSet());
    }
};

TEST_F(TableSetTest, AFreshFolderYieldsEveryTableFileWithItsColumns) {
    {
        TableSet set(dir);
        EXPECT_TRUE(set.firstRun());
        start(set);
        EXPECT_FALSE(set.firstRun());
        EXPECT_TRUE(set.notices().empty());
    }
    for (TableId id : allTables()) {
        SCOPED_TRACE(std::string(tableName(id)));
        const fs::path file = dir / relativeFile(id, false);
        ASSERT_TRUE(fs::exists(file));
        // The schema given here is a placeholder; openAsIs reads the columns the file itself
        // stores, and the name check below shows the name comes from the file too.
        Table asIs(Schema{"TableTemp", {}});
        ASSERT_OK(asIs.openAsIs(file));
        EXPECT_EQ(asIs.name(), tableName(id));
        const Schema schema = schemaOf(id);
        int stored = 0;
        // Calculated columns are skipped because they are not stored. Example: a schema Text(10),
        // calculated, Integer must appear as stored column 0 Text width 10 and column 1 Integer
        // width 0, with columnCount 2.
        for (const ColumnDef& c : schema.columns) {
            if (c.calculated) continue;
            ASSERT_LT(stored, asIs.columnCount());
            EXPECT_EQ(asIs.column(stored).name, c.name);
            EXPECT_EQ(asIs.column(stored).type, c.type);
            EXPECT_EQ(asIs.column(stored).width, c.type == ColumnType::Text ? c.width : 0);
            ++stored;
        }
        EXPECT_EQ(asIs.columnCount(), stored);
    }
    // A second set over the same files must open them with no notice, so what the first run wrote
    // reads back as valid.
    TableSet again(dir);
    ASSERT_OK(again.openWorkingTables());
    ASSERT_OK(again.openArchiveTables());
    EXPECT_TRUE(again.notices().empty());
}

TEST_F(TableSetTest, TheActivityKindsAreTheFiftyTwoOfTheProgramInTheirOrder) {
    TableSet set(dir);
    start(set);
    Table& kinds = set.table(TableId::VIDD);
    ASSERT_EQ(kinds.recordCount(), 52);
    EXPECT_EQ(kinds.shownRow(0).text("KVD"), "АВСПАСАТ"_w);
    EXPECT_EQ(kinds.shownRow(1).text("DPSW"), "");
    EXPECT_EQ(kinds.shownRow(38).text("KVD"), "БЕЗРАБОТН"_w);
    EXPECT_EQ(kinds.shownRow(51).text("NAMEVD"), "Работа в зоне отселения"_w);
    // A code outside the list must not be found.
    EXPECT_FALSE(kinds.lookup(whereEqual("KVD", Value::text("УИК93"_w))));
    const auto& compiled = defaultActivityKinds();
    // Compares every row's code, in order, with the list compiled into the program.
    for (int i = 0; i < 52; ++i) EXPECT_EQ(kinds.shownRow(i).text("KVD"), compiled[std::size_t(i)].code);
}

TEST_F(TableSetTest, TheNoPersonalNumberModeHasItsOwnFilesButSharesThePayerAndKinds) {
    TableSet set(dir);
    start(set, true);
    // In this mode the register and packs move to VOPER and VARXIV while the payer OSV and the
    // kinds VIDD stay in OPER.
    EXPECT_EQ(set.fileOf(TableId::ZMAN), dir / "VOPER/TableZMAN.cds");
    EXPECT_EQ(set.fileOf(TableId::APach), dir / "VARXIV/TableAPach.cds");
    EXPECT_EQ(set.fileOf(TableId::OSV), dir / "OPER/TableOSV.cds");
    EXPECT_EQ(set.fileOf(TableId::VIDD), dir / "OPER/TableVIDD.cds");
    for (TableId id : allTables()) EXPECT_TRUE(fs::exists(set.fileOf(id))) << tableName(id);
    ASSERT_OK(set.table(TableId::OSV).edit());
    ASSERT_OK(set.table(TableId::OSV).setValue("NKPL", Value::text("123456789")));
    ASSERT_OK(set.table(TableId::OSV).post());
    // Closed before switching modes; the working tables of the other mode then reopen, and the
    // payer number written above is still there, so the payer file is shared.
    set.closeAll();
    set.setNoPersonalNumbers(false);
    ASSERT_OK(set.openWorkingTables());
    EXPECT_EQ(set.table(TableId::OSV).text("NKPL"), "123456789");
}

TEST_F(TableSetTest, ThePayerRowGetsItsDefaultsAndRefusesNumbersOutOfRange) {
    TableSet set(dir);
    start(set);
    Table& payer = set.table(TableId::OSV);
    ASSERT_OK(payer.edit());  // an empty table inserts
    EXPECT_EQ(payer.value("NPACH"), Value::integer(1));
    // The percent default is displayed with a comma and two decimals.
    EXPECT_EQ(payer.text("PERCENT", TextForm::Display), "36,00");
    // Both texts must be refused, while a comma decimal within range is taken.
    EXPECT_TRUE(payer.setText("NPACH", "100000").isFailed());
    EXPECT_TRUE(payer.setText("PERCENT", "99,991").isFailed());
    EXPECT_OK(payer.setText("PERCENT", "34,5"));
    ASSERT_OK(payer.post());
}

TEST_F(TableSetTest, PassportNumbersAreNotCutInTheWorkingSetAndAddressesFollowTheirWidths) {
    TableSet set(dir);
    start(set);
    Table& pu1 = set.table(TableId::OPU1);
    ASSERT_OK(pu1.insert());
    ASSERT_OK(pu1.setValue("NPASNOM", Value::text("123456789012")));
    ASSERT_OK(pu1.setValue("NPINDEX", Value::text("1234567890123")));
    EXPECT_EQ(pu1.text("NPASNOM"), "123456789012");
    // Thirteen digits are cut to the ten-character working column, while the archive's same column
    // is only 6 wide.
    EXPECT_EQ(pu1.text("NPINDEX"), "1234567890");
    EXPECT_EQ(set.table(TableId::APU1).column(set.table(TableId::APU1).columnIndex("NPINDEX")).width, 6);
}

TEST_F(TableSetTest, TrailingBlanksAreKeptOnlyInTheWorkingSetPU3) {
    TableSet set(dir);
    start(set);
    for (TableId id : {TableId::OPU3, TableId::OPU1}) {
        Table& t = set.table(id);
        ASSERT_OK(t.insert());
        ASSERT_OK(t.setValue("CFZL", Value::text("ИВАНОВ  "_w)));
        // Only the working PU3 keeps the two trailing blanks; PU1 drops them.
        EXPECT_EQ(t.text("CFZL"), id == TableId::OPU3 ? "ИВАНОВ  "_w : "ИВАНОВ"_w);
        // Cancel drops the inserted row, so each table is left as start made it.
        ASSERT_OK(t.cancel());
    }
}

TEST_F(TableSetTest, LogicalFieldsMapToTheColumnsOfTheShownTables) {
    TableSet set(dir);
    start(set);
    struct Case {
        // position is the column expected for logical field k of the given code; -1 means none,
        // including a negative k. Code 32 is shifted by one: k 0 gives 1, k 3 gives 4.
        int code, k, position;
    } cases[] = {{1, 15, 15}, {1, 25, 25}, {21, 6, 6},  {3, 13, -1}, {4, 0, -1}, {2, 6, 6},
                 {32, 0, 1},  {32, 3, 4},  {31, 5, 5}, {5, 11, 11}, {1, -1, -1}, {21, 9, -1}};
    for (const auto& c : cases) EXPECT_EQ(set.logicalFieldIndex(c.code, c.k), c.position) << c.code << ":" << c.k;
    // The archive view must give the same positions for code 1.
    ASSERT_OK(set.showArchive());
    EXPECT_EQ(set.logicalFieldIndex(1, 15), 15);
    EXPECT_EQ(set.logicalFieldIndex(1, 25), 25);
}

TEST_F(TableSetTest, TheViewsSwitchBetweenTheWorkingSetAndTheReadOnlyArchive) {
    TableSet set(dir);
    start(set);
    EXPECT_EQ(&set.view(View::PU2), &set.table(TableId::OPU2));
    // ODvig's master follows the view, from OPU2 in the working set to APU2 in the archive.
    EXPECT_EQ(set.table(TableId::ODvig).master(), &set.table(TableId::OPU2));
    ASSERT_OK(set.showArchive());
    EXPECT_EQ(&set.view(View::PU2), &set.table(TableId::APU2));
    EXPECT_EQ(set.table(TableId::ODvig).master(), &set.table(TableId::APU2));
    EXPECT_EQ(set.table(TableId::OStaj).master(), &set.table(TableId::APU3));
    EXPECT_TRUE(set.table(TableId::APU1).readOnly());
    // In the archive the pack table stays writable while the questionnaires are read-only and the
    // month rows are filtered.
    EXPECT_FALSE(set.table(TableId::APach).readOnly());
    EXPECT_TRUE(set.table(TableId::AVznosy).filtered());
    ASSERT_OK(set.showWorkingSet());
    EXPECT_FALSE(set.table(TableId::APU1).readOnly());
}

TEST_F(TableSetTest, ArchivedDocumentsFollowTheirPackAndMonthRowsTheirPU3) {
    TableSet set(dir);
    start(set);
    Table& packs = set.table(TableId::APach);
    Table& pu3 = set.table(TableId::APU3);
    Table& months = set.table(TableId::AVznosy);
    for (const char* number : {"00017", "00018"}) {
        ASSERT_OK(packs.append());
        ASSERT_OK(packs.setValue("NOMPACH", Value::text(number)));
        ASSERT_OK(packs.post());
        ASSERT_OK(pu3.append());
        EXPECT_EQ(pu3.value("IPACH"), packs.value("IPACH"));
        ASSERT_OK(pu3.setValue("CFZL", Value::text(number)));
        ASSERT_OK(pu3.post());
        for (int m = 1; m <= 12; ++m) {
            ASSERT_OK(months.append());
            ASSERT_OK(months.setValue("MONTH", Value::integer(m)));
            ASSERT_OK(months.setValue("VYPLAT", Value::integer(m * 100)));
            ASSERT_OK(months.post());
        }
    }
    // Back on the first pack, the linked tables must show only its rows: one PU3 and twelve
    // months.
    ASSERT_OK(packs.first());
    ASSERT_EQ(pu3.recordCount(), 1);
    EXPECT_EQ(pu3.text("CFZL"), "00017");
    ASSERT_EQ(months.recordCount(), 12);
    EXPECT_EQ(months.text("MON"), "Январь"_w);
    // SUM1 over VYPLAT is 100 + 200 + ... + 1200 = 100 × 78 = 7800.
    EXPECT_EQ(months.aggregate("SUM1"), Value::integer(7800));
    EXPECT_EQ(months.text(months.columnIndex("VYPLAT"), TextForm::Display), "100");
    ASSERT_OK(months.last());
    // On the last row, 1200 is displayed with the byte \xA0 before its last three digits, while
    // 100 above has none.
    EXPECT_EQ(months.text(months.columnIndex("VYPLAT"), TextForm::Display), "1\xA0" "200");
}

TEST_F(TableSetTest, TheRegisterShowsOnlyPersonsWithANumber) {
    TableSet set(dir);
    start(set);
    Table& reg = set.table(TableId::ZMAN);
    for (const char* number : {"3150475A001PB8", ""}) {
        ASSERT_OK(reg.append());
        ASSERT_OK(reg.setValue("CFZL", Value::text("ИВАНОВ"_w)));
        ASSERT_OK(reg.setValue("CNZL", Value::text(number)));
        ASSERT_OK(reg.post());
    }
    // Filtered by default, the register hides the row whose CNZL is empty; unfiltered it shows
    // both.
    EXPECT_EQ(reg.recordCount(), 1);
    ASSERT_OK(reg.setFiltered(false));
    EXPECT_EQ(reg.recordCount(), 2);
}

TEST_F(TableSetTest, ADamagedFileAmongTheTablesLeavesANoticeAndAnEmptyTable) {
    {
        TableSet set(dir);
        start(set);
    }
    // Each temporary stream truncates the file and writes text that is no valid table.
    std::ofstream(dir / "OPER/TableOPU2.cds", std::ios::trunc) << "damaged";
    std::ofstream(dir / "OPER/TableVIDD.cds", std::ios::trunc) << "damaged";
    TableSet set(dir);
    ASSERT_OK(set.openWorkingTables());
    // Only OPU2 yields a notice; the damaged kinds file must open with its 52 rows anyway.
    ASSERT_EQ(set.notices().size(), 1u);
    EXPECT_NE(set.notices()[0].find("TableOPU2.cds"), std::string::npos);
    EXPECT_EQ(set.table(TableId::VIDD).recordCount(), 52);
    EXPECT_TRUE(set.table(TableId::OPU2).isOpen());
    EXPECT_TRUE(set.table(TableId::OPU2).isEmpty());
    int aside = 0;
    // The damaged OPU2 file must be set aside exactly once under a name starting
    // "TableOPU2.cds.damaged-".
    for (const auto& entry : fs::directory_iterator(dir / "OPER"))
        aside += entry.path().filename().string().find("TableOPU2.cds.damaged-") == 0;
    EXPECT_EQ(aside, 1);
}

// What the user reads when a folder may not be written: the folder is named,
// in Russian, and a table file that is there is never said to be missing.
TEST_F(TableSetTest, FoldersAndFilesThatCannotBeWrittenNameTheFolderInRussian) {
    // The expected messages are built from these same path strings, so they must match character
    // for character.
    const std::string data = dir.string(), oper = (dir / "OPER").string(), kinds = (dir / "OPER/TableVIDD.cds").string();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<Status()> act;
        std::string told;
    };
    const auto readOnly = [](const fs::path& folder) {
        fs::create_directories(folder);
        // Owner may read and enter the folder but not create anything in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    };
    TableSet set(dir);
    const Case cases[] = {
        {"the data folder may not be written", [&] { readOnly(dir); }, [&] { return set.makeDataFolders(false); },
         "Не удаётся создать папку «" + oper + "». Нет прав на запись в папку «" + data + "»."},
        {"a file where a folder should be", [&] { std::ofstream(dir / "OPER") << "not a folder"; },
         [&] { return set.makeDataFolders(false); },
         "Не удаётся создать папку «" + oper + "». Часть пути не является папкой."},
        {"the kinds' file is there", [&] {
             ASSERT_OK(set.makeDataFolders(false));
             ASSERT_OK(writeDefaultActivityKinds(dir));
             readOnly(dir / "OPER");
         },
         [&] { return writeDefaultActivityKinds(dir); },
         "Не удалось перезаписать файл таблицы «" + kinds + "». Нет прав на запись в папку «" + oper + "»."},
        {"the kinds' file is missing", [&] { readOnly(dir / "OPER"); }, [&] { return writeDefaultActivityKinds(dir); },
         "Не удалось создать файл таблицы «" + kinds + "». Нет прав на запись в папку «" + oper + "»."},
    };
    // Each case starts from a fresh empty data folder, so no case sees another's files or
    // permissions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.arrange();
        Status s;
        {
            // act runs while the bind object lives; it is destroyed before the message is checked.
            const test_support::PermissionsBind bound;
            s = c.act();
        }
        EXPECT_EQ(s.message(), c.told);
        EXPECT_TRUE(saysInRussian(s.message()));
        // Write permission is restored so the next case's remove_all and TearDown can delete the
        // folders.
        fs::permissions(dir, fs::perms::owner_all);
        if (fs::is_directory(dir / "OPER")) fs::permissions(dir / "OPER", fs::perms::owner_all);
    }
}

TEST_F(TableSetTest, OneSurnameTooLongForItsColumnKeepsEveryQuestionnaire) {
    {
        TableSet set(dir);
        start(set);
        Table& pu1 = set.table(TableId::OPU1);
        for (const char* surname : {"ИВАНОВ", "ПЕТРОВ", "СИДОРОВ"}) {
            ASSERT_OK(pu1.append());
            ASSERT_OK(pu1.setValue("CFZL", Value::text(codec::fromUtf8(surname))));
            ASSERT_OK(pu1.post());
        }
    }
    // The file is opened straight with SQLite to store a value longer than the program would
    // allow.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "OPER/TableOPU1.cds").c_str(), &db), SQLITE_OK);
    const char* tooLong = "UPDATE rows SET CFZL = 'ПЕТРОВ-ВОДКИН-ЗАДУНАЙСКИЙ-ОГЛЫ' WHERE _key = 2";  // 30 letters
    ASSERT_EQ(sqlite3_exec(db, tooLong, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    TableSet set(dir);
    ASSERT_OK(set.openWorkingTables());
    const Table& pu1 = set.table(TableId::OPU1);
    // All three questionnaires must survive: the long surname is cut to 28 characters,
    // "ПЕТРОВ-ВОДКИН-ЗАДУНАЙСКИЙ-ОГ", and only the last two letters are lost.
    EXPECT_EQ(pu1.recordCount(), 3);
    EXPECT_EQ(pu1.lookup(whereEqual("IPU", Value::integer(2))).text("CFZL"), "ПЕТРОВ-ВОДКИН-ЗАДУНАЙСКИЙ-ОГ"_w);
    ASSERT_EQ(set.notices().size(), 1u);
    const std::string& notice = set.notices()[0];
    // One notice names the table, record 2 and the field with its column name.
    EXPECT_NE(notice.find("«TableOPU1»"), std::string::npos) << notice;
    EXPECT_NE(notice.find("запись № 2, поле «Фамилия» (CFZL): обрезано до 28 знаков"), std::string::npos) << notice;
    // No file is set aside as damaged, unlike an unreadable file.
    for (const auto& entry : fs::directory_iterator(dir / "OPER"))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos);
}

}  // namespace
