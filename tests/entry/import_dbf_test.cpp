// Loading the earlier version's DBF tables: every kind of source file into
// its tables, text from CP866, names found whatever their case, dates and
// numbers that cannot be read left empty, a file that cannot be read named
// and nothing of it stored (a damaged header, a folder or a dangling link
// under a table's name), the source files only read.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "datamodule_fixture.h"
#include "import_faults.h"
#include "imports/dbf_import.h"
#include "imports/source_table.h"
#include "import_dbf_files.h"
#include "permissions_bind.h"
#include "russian_text.h"

namespace datamodule_test {
namespace {

using namespace codec::literals;
using ambrel::imports::DbfRun;
using ambrel::imports::importDbfFolder;
using dbf_files::DbfFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so that a comparison of before and after catches a change in
// any byte, including header bytes.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh data module plus an empty old folder under the test directory, where the
// source files are written.
class DbfImportTest : public DataModuleTest {
protected:
    fs::path old;  // the earlier version's folder

    // The old folder sits next to the module's own data folders under dir, so tests can clear
    // dir/OPER and dir/ARXIV without touching the sources.
    void SetUp() override {
        DataModuleTest::SetUp();
        old = dir / "old";
        fs::create_directories(old);
    }
    // Clears any injected sync failure before the base teardown, so a test that stops midway does
    // not leave failing commits for the module's close or for the next test.
    void TearDown() override {
        faulty_vfs::failSyncsTo("");
        DataModuleTest::TearDown();
    }

    // The path is relative to the old folder, and the layout is chosen by name apart from the
    // path, so any file name can carry any layout.
    DbfFile file(const fs::path& path, const char* layout) { return DbfFile(old / path, dbf_files::layout(layout)); }

    // Without a folder the run reads old; FirstRun is the default, and the menu's run must be
    // asked for.
    ambrel::imports::DbfFolderImport import(DbfRun run = DbfRun::FirstRun, const fs::path& folder = {}) {
        return importDbfFolder(*module, folder.empty() ? old : folder, run);
    }

    // A non-text value gives the marker string, so a comparison fails with a readable value
    // instead of reading text from a value that has none.
    std::string utf(const Value& v) const { return v.kind() == Value::Kind::Text ? codec::toUtf8(v.asText()) : "<not text>"; }
    std::string textOf(const RowRef& row, const char* column) const { return codec::toUtf8(row.text(column)); }

    // Expects exactly one row across all rows and returns the first found with an empty filter, so
    // a test that expects one row still gets a row to check when there are more.
    RowRef only(TableId id) {
        EXPECT_EQ(t(id).count({}, Scope::AllRows), 1) << t(id).name();
        return t(id).lookup({}, Scope::AllRows);
    }
    // Rows come back in the table's own order, which the tests rely on (hired[0] is the first
    // movement in the file).
    std::vector<RowRef> rows(TableId id, Filter filter = {}) {
        std::vector<RowRef> out;
        t(id).forEach(filter, Scope::AllRows, [&](const RowRef& r) { out.push_back(r); });
        return out;
    }
    // Finds by personal number over all rows; with the default TableId::OPU3 this is how the tests
    // reach a ПУ-3 created by the import.
    RowRef findDocument(const char* number, TableId id = TableId::OPU3) {
        return t(id).lookup(whereEqual("CNZL", Value::text(number)), Scope::AllRows);
    }
    static Value day(int y, int m, int d) { return Value::date(*makeDate(y, m, d)); }
};

// ---- the quarters of a period --------------------------------------------

TEST(PeriodCodeTest, TheQuartersFromTheFirstDaysToTheLastDays) {
    // Builds both dates with makeDate and dereferences them, so each case must give valid calendar
    // dates.
    const auto code = [](int y1, int m1, int d1, int y2, int m2, int d2) {
        return ambrel::imports::periodCode(*makeDate(y1, m1, d1), *makeDate(y2, m2, d2));
    };
    // 15 January lies in quarter 1 and 20 November in quarter 4, so all four quarters are listed.
    EXPECT_EQ(code(2003, 1, 15, 2003, 11, 20), "1234");
    // 1 April to 30 June lies wholly inside quarter 2.
    EXPECT_EQ(code(2003, 4, 1, 2003, 6, 30), "2");
    EXPECT_EQ(code(2003, 11, 1, 2004, 2, 28), "1");  // a later first quarter gives the last one alone
    // 31 March is still quarter 1 and 1 September is quarter 3, so the code runs "123".
    EXPECT_EQ(code(2003, 3, 31, 2003, 9, 1), "123");
    // From 1 July (quarter 3) to 31 December (quarter 4).
    EXPECT_EQ(code(2003, 7, 1, 2003, 12, 31), "34");
}

// ---- reading ---------------------------------------------------------------

TEST_F(DbfImportTest, TextNumbersAndDatesAreReadAsTheFileHoldsThem) {
    // The second record is marked deleted and carries a blank number, zero date, a non-number and
    // a 13th month, all of which must read as null.
    file("t.dbf", "staj")
        .add({{"CNZL", "ЁЖИК-ПЫЖИК"}, {"DNPRAB", "20030115"}, {"POKAZ", "-12"}, {"RDN", "5"}})
        .add({{"CNZL", ""}, {"DNPRAB", "00000000"}, {"!POKAZ", "1A  "}, {"!DKPRAB", "20031345"}}, true)
        .write();
    std::string error;
    const auto table = ambrel::imports::readSourceTable(old / "t.dbf", error);
    // On failure the reason goes into error, and the stream shows it here.
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->records.size(), 2u);  // the record marked deleted too
    // Finds a value by column name through field(). The lowercase "cnzl" below shows that names
    // are matched whatever their case.
    const auto value = [&](std::size_t r, const char* field) { return table->records[r][std::size_t(table->field(field))]; };
    // Ё and Ж are written as CP866 by DbfFile and must come back unchanged through the reader's
    // conversion.
    EXPECT_EQ(utf(value(0, "cnzl")), "ЁЖИК-ПЫЖИК");
    EXPECT_EQ(value(0, "DNPRAB"), day(2003, 1, 15));
    // Written as " -12" in the width-4 column; the leading blank and the sign still read as -12.
    EXPECT_EQ(value(0, "POKAZ"), Value::integer(-12));
    EXPECT_EQ(value(0, "RDN"), Value::integer(5));
    EXPECT_TRUE(value(0, "DKPRAB").isNull());  // blank
    // The empty text was written as one space, and a blank text field reads as null, not as "".
    EXPECT_TRUE(value(1, "CNZL").isNull());
    EXPECT_TRUE(value(1, "DNPRAB").isNull());  // zeros
    EXPECT_TRUE(value(1, "POKAZ").isNull());   // no number
    EXPECT_TRUE(value(1, "DKPRAB").isNull());  // no date
    // A column the file lacks gives -1 rather than an error.
    EXPECT_EQ(table->field("NOSUCH"), -1);
}

// Why a file gives nothing, in the reader's own words after the file's name:
// a file cut short is not taken for one the disk fails to read, and none of
// the library's or the system's English reaches the user.
TEST_F(DbfImportTest, AFileThatCannotBeReadWholeSaysWhyInRussian) {
    // A staj record takes 85 bytes (84 of columns plus the deletion flag), so cutting 60 bytes off
    // the end damages the second record and leaves the first whole. The message therefore names
    // record 2 of 2.
    DbfFile(old / "cut.dbf", dbf_files::layout("staj")).add({{"CNZL", "1"}}).add({{"CNZL", "2"}}).write();
    fs::resize_file(old / "cut.dbf", fs::file_size(old / "cut.dbf") - 60);
    DbfFile(old / "locked.dbf", dbf_files::layout("staj")).add({{"CNZL", "1"}}).write();
    // Write permission only, so the file exists but opening it for reading is refused.
    fs::permissions(old / "locked.dbf", fs::perms::owner_write);
    fs::create_symlink("/proc/self/mem", old / "failing.dbf");  // its first bytes give an input/output error
    // Starts like a pack text file, not with a DBF header, so it opens but is not a table.
    std::ofstream(old / "text.dbf") << "ЗГЛВ=1.3=\r\n";
    fs::create_directories(old / "folder.dbf");
    // none.dbf is never created. Each message is compared whole, so the wording is part of what is
    // checked.
    const std::pair<const char*, std::string> cases[] = {
        {"cut.dbf", "запись 2 из 2 не читается: файл обрезан."},
        {"failing.dbf", "файл не читается. Ошибка ввода-вывода на диске."},
        {"locked.dbf", "файл не открывается. Нет прав доступа."},
        {"none.dbf", "файл не открывается. Файл или папка не найдены."},
        {"text.dbf", "файл не является таблицей DBF."},
        {"folder.dbf", "это папка, а не файл таблицы."},
    };
    const test_support::PermissionsBind bound;
    for (const auto& [name, told] : cases) {
        std::string error;
        EXPECT_FALSE(ambrel::imports::readSourceTable(old / name, error)) << name;
        EXPECT_EQ(error, told) << name;
        EXPECT_TRUE(saysInRussian(error));
    }
}

// ---- the first run: every kind of file ----------------------------------------

TEST_F(DbfImportTest, ThePayerTakesTheLastRecordWithItsPhonesAndRate) {
    // The first record holds only a number and the second is full; the payer table must end with
    // one row, built from the last record.
    file("OPER/obshsved.dbf", "obshsved")
        .add({{"NKPL", "111111111"}})
        .add({{"NKPL", "123456789"}, {"CNPL", "ООО \"РОМАШКА\""}, {"NPACH", "17"}, {"SNPACH", "3"}, {"CTELOK", "2223344"},
              {"CTELBUX", "2225566"}, {"DPRI", "20030301"}, {"NKVDP", "01"}, {"NKODUNN", "100000007"}, {"PROCSTRAX", "35"},
              {"CMRSTRAN", "БЕЛАРУСЬ"}})
        .write();
    const auto result = import();
    EXPECT_TRUE(result.found);
    // The streamed text is built only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    const RowRef payer = only(TableId::OSV);
    EXPECT_EQ(textOf(payer, "NKPL"), "123456789");
    EXPECT_EQ(textOf(payer, "CNPL"), "ООО \"РОМАШКА\"");
    EXPECT_EQ(payer.value("NPACH"), Value::integer(17));
    EXPECT_EQ(textOf(payer, "SNPACH"), "3");  // a number as its text
    // CTELOK and CTELBUX arrive under the payer table's own column names TELOK and TELB.
    EXPECT_EQ(textOf(payer, "TELOK"), "2223344");
    EXPECT_EQ(textOf(payer, "TELB"), "2225566");
    // PROCSTRAX becomes the real-valued PERCENT; 35 differs from the default 36 seen in the next
    // test, so the value is shown to come from the file.
    EXPECT_EQ(payer.value("PERCENT"), Value::real(35));
    EXPECT_EQ(payer.value("DPRI"), day(2003, 3, 1));
    EXPECT_EQ(textOf(payer, "CMRSTRAN"), "БЕЛАРУСЬ");
    EXPECT_EQ(textOf(payer, "NKODUNN"), "100000007");
}

// NPACH 0 and PROCSTRAX 120 are written as they are; the import must leave the columns' defaults
// in place rather than fail the record or the file.
TEST_F(DbfImportTest, ANumberTheColumnRefusesLeavesItAsItWas) {
    file("OPER/obshsved.dbf", "obshsved").add({{"NKPL", "123456789"}, {"NPACH", "0"}, {"PROCSTRAX", "120"}}).write();
    import();
    const RowRef payer = only(TableId::OSV);
    EXPECT_EQ(payer.value("NPACH"), Value::integer(1));  // the new payer's defaults
    EXPECT_EQ(payer.value("PERCENT"), Value::real(36));
    EXPECT_EQ(textOf(payer, "NKPL"), "123456789");
}

// The register's source columns CNZL, DPRI and the names go into ZMAN; DUVOL is in the file but
// has nowhere to go.
TEST_F(DbfImportTest, TheRegisterTakesNameNumberAndHiringDate) {
    file("OPER/zlico.dbf", "zlico")
        .add({{"CFZL", "ПЕТРОВ"}, {"CIZL", "ПЁТР"}, {"COZL", "ПЕТРОВИЧ"}, {"CNZL", "3150370A001PB1"}, {"DPRI", "20020102"},
              {"DUVOL", "20030102"}})
        .write();
    import();
    const RowRef person = only(TableId::ZMAN);
    EXPECT_EQ(textOf(person, "CFZL"), "ПЕТРОВ");
    EXPECT_EQ(textOf(person, "CIZL"), "ПЁТР");
    EXPECT_EQ(textOf(person, "CNZL"), "3150370A001PB1");
    EXPECT_EQ(person.value("DPRI"), day(2002, 1, 2));
    EXPECT_TRUE(person.value("DUVL").isNull());  // the register has no column of that name
}

// A working ПУ-1 with its passport, address, pension number and pack year and number, to check
// that every column lands under its own name.
TEST_F(DbfImportTest, WorkingPu1DocumentsTakeTheirFieldsAndPackAsStored) {
    file("OPER/anketa.dbf", "anketa")
        .add({{"CTIPF", "И"}, {"CFZL", "СИДОРОВА"}, {"CIZL", "АННА"}, {"CPZL", "Ж"}, {"DRZL", "19700517"},
              {"NPASNOM", "123456789"}, {"NPINDEX", "220000"}, {"CSSSNZL", "4170570A001PB9"}, {"DDOC", "20030314"},
              {"GODPACH", "2003"}, {"NOMPACH", "12"}, {"CPADRES", "г. МИНСК, ул. ЛЕНИНА, 1-2"}})
        .write();
    import();
    const RowRef doc = only(TableId::OPU1);
    EXPECT_EQ(textOf(doc, "CTIPF"), "И");
    EXPECT_EQ(textOf(doc, "CFZL"), "СИДОРОВА");
    EXPECT_EQ(textOf(doc, "CPZL"), "Ж");
    EXPECT_EQ(doc.value("DRZL"), day(1970, 5, 17));
    EXPECT_EQ(textOf(doc, "NPASNOM"), "123456789");
    EXPECT_EQ(textOf(doc, "CSSSNZL"), "4170570A001PB9");
    EXPECT_EQ(textOf(doc, "CPADRES"), "г. МИНСК, ул. ЛЕНИНА, 1-2");
    EXPECT_EQ(doc.value("DDOC"), day(2003, 3, 14));
    EXPECT_EQ(textOf(doc, "GODPACH"), "2003");
    EXPECT_EQ(textOf(doc, "NOMPACH"), "12");
    // Stored as they came: no defaults of a new document, no status.
    EXPECT_TRUE(doc.value("CMRSTRAN").isNull());
    // A new document entered by hand would get defaults and a status; an imported one keeps only
    // what the file held, with the creation date set and no edit date.
    EXPECT_TRUE(doc.value("CSTATUS").isNull());
    EXPECT_FALSE(doc.value("DCREATE").isNull());
    EXPECT_TRUE(doc.value("DEDIT").isNull());
    // The import's internal operation must have ended by the time it returns, or later user moves
    // would skip the checks.
    EXPECT_FALSE(module->internalOperation());
}

// The working movement file gets KVRT and GOD columns added to the standard layout, so the
// quarters and year come from the file rather than from dates.
TEST_F(DbfImportTest, MovementRowsOfOneTypeAndPeriodMakeOnePu2) {
    auto quarters = dbf_files::layout("priemuv");
    quarters.push_back({"KVRT", 'C', 4});
    quarters.push_back({"GOD", 'C', 4});
    DbfFile movements(old / "OPER" / "priemuv.dbf", quarters);
    // Three hirings share type И and period " 12 " (with blanks), so they must end up as rows of
    // one ПУ-2.
    for (const char* name : {"АЛЕКСЕЕВ", "БОРИСОВ", "ВАСИЛЬЕВ"})
        movements.add({{"CTIPF", "И"}, {"KVRT", " 12 "}, {"GOD", "2003"}, {"CFZL", name}, {"CIZL1", "И"}, {"COZL1", "О"},
                  {"CTELNAN", "2223344"}, {"DDOC", "20030401"}, {"DPRI", "20030110"}, {"NKVDP", "01"}});
    // Period "12" without blanks, but type К: a different type gives a separate ПУ-2 even though
    // the trimmed period is the same.
    movements.add({{"CTIPF", "К"}, {"KVRT", "12"}, {"GOD", "2003"}, {"CFZL", "ГРИГОРЬЕВ"}, {"DUVOL", "20030601"}, {"NKPU", "1"},
              {"NKVDU", "02"}});
    movements.write();
    import();
    // Two headers come out of four rows: one per type-and-period pair.
    const auto headers = rows(TableId::OPU2);
    ASSERT_EQ(headers.size(), 2u);
    const RowRef hiring = t(TableId::OPU2).lookup(whereEqual("CTIPF", text("И")), Scope::AllRows);
    // " 12 " from the file is stored as "12", so the grouping and the stored period both ignore
    // the blanks.
    EXPECT_EQ(textOf(hiring, "PERIOD"), "12");
    EXPECT_EQ(textOf(hiring, "GOD"), "2003");
    EXPECT_EQ(textOf(hiring, "CTELNAN"), "2223344");
    EXPECT_EQ(hiring.value("DDOC"), day(2003, 4, 1));
    // No DNPER in the file, and none is made up from the quarters.
    EXPECT_TRUE(hiring.value("DNPER").isNull());
    const auto hired = rows(TableId::ODvig, whereEqual("IPU2", hiring.value("IPU")));
    ASSERT_EQ(hired.size(), 3u);
    EXPECT_EQ(textOf(hired[0], "CFZL"), "АЛЕКСЕЕВ");
    // CIZL1 and COZL1 of the movement file become CIZL and COZL of the movement row.
    EXPECT_EQ(textOf(hired[0], "CIZL"), "И");
    EXPECT_EQ(textOf(hired[0], "COZL"), "О");
    EXPECT_EQ(hired[0].value("DPRI"), day(2003, 1, 10));
    EXPECT_EQ(textOf(hired[0], "NKVDP"), "01");
    const RowRef dismissal = t(TableId::OPU2).lookup(whereEqual("CTIPF", text("К")), Scope::AllRows);
    const auto dismissed = rows(TableId::ODvig, whereEqual("IPU2", dismissal.value("IPU")));
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_EQ(dismissed[0].value("DUVOL"), day(2003, 6, 1));
    EXPECT_EQ(textOf(dismissed[0], "NKVDU"), "02");
    EXPECT_EQ(textOf(dismissed[0], "NKPU"), "1");
}

// Without KVRT, the quarters and year are worked out from DNPER and DKPER: 15 January to 20
// November 2003 gives "1234" and 2003.
TEST_F(DbfImportTest, APu2PeriodOfDatesBecomesQuartersAndYear) {
    file("OPER/priemuv.dbf", "priemuv")
        .add({{"CTIPF", "И"}, {"DNPER", "20030115"}, {"DKPER", "20031120"}, {"CFZL", "А"}})
        .add({{"CTIPF", "И"}, {"DNPER", "20030115"}, {"CFZL", "Б"}})  // no end: no quarters, no year
        .write();
    import();
    const RowRef dated = t(TableId::OPU2).lookup(whereEqual("PERIOD", Value::text("1234")), Scope::AllRows);
    ASSERT_TRUE(dated);
    EXPECT_EQ(textOf(dated, "GOD"), "2003");
    EXPECT_EQ(dated.value("DNPER"), day(2003, 1, 15));
    EXPECT_EQ(dated.value("DKPER"), day(2003, 11, 20));
    // The document with no end date is found by its null period.
    const RowRef open = t(TableId::OPU2).lookup(Filter().where("PERIOD", Op::IsNull), Scope::AllRows);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open.value("GOD").isNull());
    // A document with no period still gets its single movement row.
    EXPECT_EQ(rowsOf(TableId::ODvig, "IPU2", open.value("IPU").asInteger()), 1);
}

// Two ПУ-3 documents: the first covers January–June 2003 and the second the whole year.
TEST_F(DbfImportTest, Pu3DocumentsGetTheirServiceRowsAndMonthAmounts) {
    file("OPER/indsved.dbf", "indsved")
        .add({{"CTIPF", "И"}, {"CFZL", "ИВАНОВ"}, {"CNZL", "3150370A001PB1"}, {"CKKZL", "01"}, {"CNDOG", "7"},
              {"DDOG", "20020101"}, {"DNPER", "20030101"}, {"DKPER", "20030630"}, {"DDOC", "20030705"}})
        .add({{"CTIPF", "И"}, {"CFZL", "ПЕТРОВ"}, {"CNZL", "3150370A002PB1"}, {"DNPER", "20030101"},
              {"DKPER", "20031231"}, {"DDOC", "20040110"}})
        .write();
    // The first service row gives type and number in lowercase and must still attach to ИВАНОВ's
    // document, so the match ignores letter case.
    file("OPER/staj.dbf", "staj")
        .add({{"CTIPF", "и"}, {"CNZL", "3150370a001pb1"}, {"CKKZL", "01"}, {"CNDOG", "7"}, {"DDOC", "20030705"},
              {"DNPRAB", "20030101"}, {"DKPRAB", "20030630"}, {"KOKPD", "12345"}, {"KVD", "ТРУДУВ"}, {"POKAZ", "12"},
              {"RDN", "5"}})
        .add({{"CTIPF", "И"}, {"CNZL", "9999999A999PB9"}, {"DNPRAB", "20030101"}})  // no such document
        .write();
    file("OPER/vznosy.dbf", "vznosy")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"CKKZL", "01"}, {"CNDOG", "7"}, {"DDOC", "20030705"},
              {"MES", "2"}, {"VYPLAT", "100000"}, {"BOLNICH", "5000"}, {"STVZNOS", "35000"}})
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"CKKZL", "01"}, {"CNDOG", "7"}, {"DDOC", "20030705"},
              {"MES", "08"}, {"VYPLAT", "1"}})  // outside the period "12"
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A002PB1"}, {"DDOC", "20040110"}, {"MES", "12"}, {"VYPLAT", "777"}})
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A002PB1"}, {"DDOC", "20040110"}, {"MES", "13"}, {"VYPLAT", "1"}})
        .write();
    import();

    const RowRef first = findDocument("3150370A001PB1");
    ASSERT_TRUE(first);
    // 1 January to 30 June gives quarters 1 and 2.
    EXPECT_EQ(textOf(first, "PERIOD"), "12");
    EXPECT_EQ(textOf(first, "GOD"), "2003");
    EXPECT_EQ(first.value("DDOG"), day(2002, 1, 1));
    const std::int64_t key = first.value("IPU").asInteger();
    // Every ПУ-3 gets all 12 month rows, filled or not.
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
    const auto service = rows(TableId::OStaj);
    // The service row whose personal number matches no document is dropped, leaving one row.
    ASSERT_EQ(service.size(), 1u);
    EXPECT_EQ(service[0].value("IPU3"), Value::integer(key));
    EXPECT_EQ(service[0].value("DNPRAB"), day(2003, 1, 1));
    // DKPRAB of the source arrives as DNKRAB.
    EXPECT_EQ(service[0].value("DNKRAB"), day(2003, 6, 30));
    EXPECT_EQ(textOf(service[0], "KOKPD"), "12345");
    EXPECT_EQ(textOf(service[0], "KVD"), "ТРУДУВ");
    // The numeric POKAZ and RDN are stored as their text.
    EXPECT_EQ(textOf(service[0], "POKAZ"), "12");
    EXPECT_EQ(textOf(service[0], "RDN"), "5");

    const auto amounts = [&](std::int64_t document, int month) {
        const RowRef row = t(TableId::OVznosy).lookup(
            whereEqual("IPU3", Value::integer(document)).where("MONTH", Op::Equal, Value::integer(month)), Scope::AllRows);
        return std::vector<Value>{row.value("VYPLAT"), row.value("BOLNICH"), row.value("STVZNOS")};
    };
    // The three amounts of month 2 arrive as integers in VYPLAT, BOLNICH and STVZNOS.
    EXPECT_THAT(amounts(key, 2), ElementsAre(Value::integer(100000), Value::integer(5000), Value::integer(35000)));
    // Month 8 has its row, but the amount given for it is not stored because it lies outside
    // quarters 1–2.
    EXPECT_THAT(amounts(key, 8), ElementsAre(Value(), Value(), Value()));
    const std::int64_t second = findDocument("3150370A002PB1").value("IPU").asInteger();
    // The second document's period is "1234", so December is inside it and takes 777.
    EXPECT_EQ(amounts(second, 12)[0], Value::integer(777));
    // The first document's December stays empty: amounts go only to the document with their own
    // number.
    EXPECT_EQ(amounts(key, 12)[0], Value());
    // The month rows shown are those of the current ПУ-3's period again.
    EXPECT_EQ(t(TableId::OVznosy).filtered(), true);
}

// An indsved file with explicit KVRT " 2" and GOD: the quarters in the file must win over the
// full-year DNPER/DKPER.
TEST_F(DbfImportTest, APu3TakesItsQuartersAsTheFileHoldsThem) {
    auto quarters = dbf_files::layout("indsved");
    quarters.push_back({"KVRT", 'C', 4});
    quarters.push_back({"GOD", 'C', 4});
    DbfFile(old / "OPER" / "indsved.dbf", quarters)
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"KVRT", " 2"}, {"GOD", "2003"}, {"DNPER", "20030101"},
              {"DKPER", "20031231"}, {"DDOC", "20030705"}})
        .write();
    file("OPER/vznosy.dbf", "vznosy")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"DDOC", "20030705"}, {"MES", "4"}, {"VYPLAT", "400"}})
        .write();
    import();
    const RowRef document = findDocument("3150370A001PB1");
    ASSERT_TRUE(document);
    // The period is kept with its leading blank, exactly as the file holds it.
    EXPECT_EQ(textOf(document, "PERIOD"), " 2");
    EXPECT_EQ(textOf(document, "GOD"), "2003");
    const RowRef april = t(TableId::OVznosy).lookup(
        whereEqual("IPU3", document.value("IPU")).where("MONTH", Op::Equal, Value::integer(4)), Scope::AllRows);
    EXPECT_EQ(april.value("VYPLAT"), Value::integer(400));  // the period judged without its blanks
}

// ---- the archive ----------------------------------------------------------------

TEST_F(DbfImportTest, ArchivedDocumentsGoIntoTheirPacksEachPackCreatedOnce) {
    // Two documents in pack 2003/12 and one in 2002/12: the same pack number in two years gives
    // two packs.
    file("ARXIV/aranketa.dbf", "anketa")
        .add({{"CTIPF", "Р"}, {"CFZL", "АВДЕЕВ"}, {"GODPACH", "2003"}, {"NOMPACH", "12"}})
        .add({{"CTIPF", "Р"}, {"CFZL", "БЕЛОВ"}, {"GODPACH", "2003"}, {"NOMPACH", "12"}})
        .add({{"CTIPF", "Р"}, {"CFZL", "ВЕТРОВ"}, {"GODPACH", "2002"}, {"NOMPACH", "12"}})
        .write();
    // An archived hiring for 1 January–31 March, which gives period "1" in its own ПУ-2 pack 13.
    file("ARXIV/apriemuv.dbf", "priemuv")
        .add({{"CTIPF", "И"}, {"DNPER", "20030101"}, {"DKPER", "20030331"}, {"CFZL", "ГУСЕВ"}, {"GODPACH", "2003"},
              {"NOMPACH", "13"}})
        .write();
    // One personal number stands in packs 14 and 15, so rows must be attached by pack as well as
    // by number.
    file("ARXIV/aindsved.dbf", "indsved")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"DNPER", "20030401"}, {"DKPER", "20030630"},
              {"DDOC", "20030705"}, {"GODPACH", "2003"}, {"NOMPACH", "14"}})
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"DNPER", "20030401"}, {"DKPER", "20030630"},
              {"DDOC", "20030705"}, {"GODPACH", "2003"}, {"NOMPACH", "15"}})
        .write();
    file("ARXIV/arstaj.dbf", "staj")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"DDOC", "20030705"}, {"DNPRAB", "20030401"},
              {"GODPACH", "2003"}, {"NOMPACH", "15"}})
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"DDOC", "20030705"}, {"DNPRAB", "20030401"},
              {"GODPACH", "2003"}, {"NOMPACH", "99"}})  // no such pack
        .write();
    // A month amount for pack 14's copy only.
    file("ARXIV/arvznosy.dbf", "vznosy")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"DDOC", "20030705"}, {"MES", "5"}, {"VYPLAT", "500"},
              {"GODPACH", "2003"}, {"NOMPACH", "14"}})
        .write();
    const auto result = import();
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();

    std::vector<std::string> packs;
    for (const RowRef& p : rows(TableId::APach))
        packs.push_back(textOf(p, "GODPACH") + "/" + textOf(p, "NOMPACH") + "/" + textOf(p, "TYPD"));
    // Five packs, each created once even where several documents share it. Pack numbers are stored
    // zero-padded to five digits, the type comes from the kind of source file, and 2002/00012 is
    // listed first although its document came third.
    EXPECT_THAT(packs, ElementsAre("2002/00012/ПУ-1", "2003/00012/ПУ-1", "2003/00013/ПУ-2", "2003/00014/ПУ-3",
                                   "2003/00015/ПУ-3"));
    // Finds a pack's key by year and zero-padded number over all rows.
    const auto packOf = [&](const char* year, const char* number) {
        return t(TableId::APach)
            .lookup(whereEqual("GODPACH", Value::text(year)).where("NOMPACH", Op::Equal, Value::text(number)), Scope::AllRows)
            .value("IPACH");
    };
    // Two documents share pack 2003/00012 and one is in 2002/00012.
    EXPECT_EQ(t(TableId::APU1).count(whereEqual("IPACH", packOf("2003", "00012")), Scope::AllRows), 2);
    EXPECT_EQ(t(TableId::APU1).count(whereEqual("IPACH", packOf("2002", "00012")), Scope::AllRows), 1);
    const RowRef pu2 = only(TableId::APU2);
    EXPECT_EQ(pu2.value("IPACH"), packOf("2003", "00013"));
    // 1 January to 31 March gives the single quarter "1".
    EXPECT_EQ(textOf(pu2, "PERIOD"), "1");
    EXPECT_EQ(rowsOf(TableId::ADvig, "IPU2", pu2.value("IPU").asInteger()), 1);

    // The same document in two packs: rows go to the one of their own pack.
    const auto inPack = [&](const char* number) {
        return t(TableId::APU3).lookup(whereEqual("IPACH", packOf("2003", number)), Scope::AllRows).value("IPU").asInteger();
    };
    // The service row of pack 15 goes to pack 15's copy of the document, and the row of the
    // non-existent pack 99 is dropped.
    EXPECT_EQ(rowsOf(TableId::AStaj, "IPU3", inPack("00015")), 1);
    EXPECT_EQ(rowsOf(TableId::AStaj, "IPU3", inPack("00014")), 0);
    // Pack 14's copy still gets all 12 month rows, with 500 in May.
    EXPECT_EQ(rowsOf(TableId::AVznosy, "IPU3", inPack("00014")), 12);
    EXPECT_EQ(t(TableId::AVznosy)
                  .lookup(whereEqual("IPU3", Value::integer(inPack("00014"))).where("MONTH", Op::Equal, Value::integer(5)),
                          Scope::AllRows)
                  .value("VYPLAT"),
              Value::integer(500));
    // Archive files fill only archive tables; the working questionnaires stay empty.
    EXPECT_TRUE(rows(TableId::OPU1).empty());
    // Afterwards the working set is shown as before, the archive read-only
    // as it was.
    EXPECT_FALSE(module->tables().archiveShown());
    // The import may show the archive while it works, but it puts back the view and the read-only
    // state it found.
    EXPECT_FALSE(t(TableId::APU1).readOnly());
}

// Only working files: both are found and loaded, and no pack exists because no archive file was
// read.
TEST_F(DbfImportTest, AFolderWithOnlyTheWorkingDataLoadsItAndFindsNoArchive) {
    file("OPER/zlico.dbf", "zlico").add({{"CNZL", "1"}}).write();
    file("OPER/anketa.dbf", "anketa").add({{"CFZL", "А"}}).write();
    const auto result = import();
    EXPECT_TRUE(result.found);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(rows(TableId::ZMAN).size(), 1u);
    EXPECT_EQ(rows(TableId::OPU1).size(), 1u);
    EXPECT_TRUE(rows(TableId::APach).empty());
}

TEST_F(DbfImportTest, AFolderWithoutSourceFilesFindsNothing) {
    // A folder with only a text file counts as having no sources, for the first run and the menu's
    // run alike.
    std::ofstream(old / "readme.txt") << "nothing";
    const auto result = import();
    EXPECT_FALSE(result.found);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_FALSE(import(DbfRun::Menu).found);
}

// Only a file that opens as a table counts as found, so that the folder is
// asked for again when none does; one that opens but is cut short counts.
TEST_F(DbfImportTest, AFileThatIsNoTableIsNamedButNotFound) {
    // The file has a table's name but does not open as a table: it is named in the problems, but
    // found stays false.
    std::ofstream(old / "anketa.dbf") << "not a table";
    const auto none = import(DbfRun::Menu);
    EXPECT_FALSE(none.found);
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_THAT(none.problems[0], HasSubstr("anketa.dbf"));

    // A file that opens as a table but is cut short counts as found, even with the broken
    // anketa.dbf beside it; nothing of its rows is stored.
    file("staj.dbf", "staj").add({{"CNZL", "1"}}).add({{"CNZL", "2"}}).write();
    fs::resize_file(old / "staj.dbf", fs::file_size(old / "staj.dbf") - 60);
    const auto cut = import(DbfRun::Menu);
    EXPECT_TRUE(cut.found);
    // One problem for the non-table anketa.dbf and one for the cut staj.dbf.
    EXPECT_EQ(cut.problems.size(), 2u);
    EXPECT_TRUE(rows(TableId::OStaj).empty());
}

// ---- names, the menu's run, faults ----------------------------------------------------

TEST_F(DbfImportTest, NamesAreFoundWhateverTheirCaseAndAFolderMayEndWithItsSeparator) {
    // Folder and file names differ in case from the expected oper/anketa.dbf and oper/zlico.dbf.
    file("oper/ANKETA.DBF", "anketa").add({{"CFZL", "А"}}).write();
    file("oper/Zlico.Dbf", "zlico").add({{"CNZL", "1"}}).write();
    // A folder path with a trailing separator must give the same file paths.
    const auto result = import(DbfRun::FirstRun, old.string() + "/");
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    EXPECT_EQ(rows(TableId::OPU1).size(), 1u);
    EXPECT_EQ(rows(TableId::ZMAN).size(), 1u);
}

// The menu's run reads the working documents from the folder itself, not from its OPER subfolder;
// the register and payer files beside them are not loaded.
TEST_F(DbfImportTest, TheMenusRunTakesTheWorkingDocumentsFromTheFolderItself) {
    file("Anketa.dbf", "anketa").add({{"CFZL", "А"}}).write();
    file("zlico.dbf", "zlico").add({{"CNZL", "1"}}).write();
    file("obshsved.dbf", "obshsved").add({{"NKPL", "1"}}).write();
    file("OPER/anketa.dbf", "anketa").add({{"CFZL", "Б"}}).write();
    // The archive is shown before the run, to check that the run leaves it shown and read-only.
    ASSERT_OK(module->tables().showArchive());
    const auto result = import(DbfRun::Menu);
    EXPECT_TRUE(result.found);
    ASSERT_EQ(rows(TableId::OPU1).size(), 1u);
    // "А" comes from the folder's own Anketa.dbf, not "Б" from OPER.
    EXPECT_EQ(textOf(rows(TableId::OPU1)[0], "CFZL"), "А");
    EXPECT_TRUE(rows(TableId::ZMAN).empty());
    EXPECT_TRUE(t(TableId::OSV).isEmpty());
    EXPECT_TRUE(module->tables().archiveShown());
    EXPECT_TRUE(t(TableId::APU1).readOnly());
}

TEST_F(DbfImportTest, RecordsMarkedDeletedAreLoadedLikeTheOthers) {
    // The second record carries the DBF deletion flag and is loaded anyway.
    file("OPER/anketa.dbf", "anketa").add({{"CFZL", "ЖИВОЙ"}}).add({{"CFZL", "УДАЛЁННЫЙ"}}, true).write();
    import();
    EXPECT_EQ(rows(TableId::OPU1).size(), 2u);
}

TEST_F(DbfImportTest, AnUnreadableDateOrNumberIsLeftEmptyAndTheFileGoesOn) {
    // One record with an impossible date (month 13) and a non-number pack number, and a second
    // whole record that must still load.
    file("OPER/anketa.dbf", "anketa")
        .add({{"CFZL", "ПЕРВЫЙ"}, {"!DRZL", "19701345"}, {"DDOC", "20030301"}, {"!NOMPACH", "1X"}})
        .add({{"CFZL", "ВТОРОЙ"}, {"DRZL", "19700101"}})
        .write();
    import();
    const RowRef first = t(TableId::OPU1).lookup(whereEqual("CFZL", text("ПЕРВЫЙ")), Scope::AllRows);
    ASSERT_TRUE(first);
    // Only the unreadable values are left null; DDOC of the same record is kept.
    EXPECT_TRUE(first.value("DRZL").isNull());
    EXPECT_TRUE(first.value("NOMPACH").isNull());
    EXPECT_EQ(first.value("DDOC"), day(2003, 3, 1));
    EXPECT_EQ(rows(TableId::OPU1).size(), 2u);
}

// Each indsved record takes 143 bytes (142 of columns plus the deletion flag), so cutting 100
// bytes damages only the last of the 20. The 19 whole records must still be left out.
TEST_F(DbfImportTest, AFileThatCannotBeReadIsNamedAndNothingOfItIsStored) {
    auto documents = file("OPER/indsved.dbf", "indsved");
    for (int i = 0; i < 20; ++i) documents.add({{"CTIPF", "И"}, {"CNZL", std::to_string(i)}});
    documents.write();
    fs::resize_file(old / "OPER/indsved.dbf", fs::file_size(old / "OPER/indsved.dbf") - 100);
    // A working service file that is no table at all, read after the cut documents.
    std::ofstream(old / "OPER" / "staj.dbf") << "not a table";
    file("OPER/anketa.dbf", "anketa").add({{"CFZL", "А"}}).write();
    const auto result = import();
    EXPECT_TRUE(result.found);
    // The problems come in file order: the cut indsved.dbf first, then staj.dbf.
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_THAT(result.problems[0], HasSubstr((old / "OPER" / "indsved.dbf").string()));
    EXPECT_THAT(result.problems[0], HasSubstr("обрезан"));
    EXPECT_THAT(result.problems[1], HasSubstr("staj.dbf"));
    EXPECT_TRUE(rows(TableId::OPU3).empty());
    // No month rows remain either, so the documents' rows went out with them.
    EXPECT_TRUE(rows(TableId::OVznosy).empty());
    // A broken file does not stop the files beside it: the questionnaire still loads.
    EXPECT_EQ(rows(TableId::OPU1).size(), 1u);
}

// Thirty ПУ-3 documents, each creating 12 month rows on post.
TEST_F(DbfImportTest, AFileWhoseRowsCannotBeWrittenLeavesNothingOfItAndIsNamed) {
    auto documents = file("OPER/indsved.dbf", "indsved");
    for (int i = 0; i < 30; ++i) documents.add({{"CTIPF", "И"}, {"CNZL", std::to_string(i)}});
    documents.write();
    // The disk is full from the month rows of the last document on.
    int posts = 0;
    // Counts posts of month rows; the disk fault is switched on from inside the import itself.
    t(TableId::OVznosy).events().beforePost = [&](Table&) {
        // 29 × 12 + 1 = 349, which is the first month row of the 30th document, after 29
        // documents' rows have already been posted.
        if (++posts == 29 * 12 + 1) faulty_vfs::diskFull(true);
        return Status::done();
    };
    const auto result = import();
    // Switched off before the checks, so that reopening the module can read and write again.
    faulty_vfs::diskFull(false);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_THAT(result.problems[0], HasSubstr("indsved.dbf"));
    // The failure must not leave the documents' table closed.
    EXPECT_TRUE(t(TableId::OPU3).isOpen());
    EXPECT_TRUE(rows(TableId::OPU3).empty());
    EXPECT_TRUE(rows(TableId::OVznosy).empty());
    // Reopening shows what reached the disk, not what the open tables hold in memory.
    module.reset();
    open();
    EXPECT_TRUE(rows(TableId::OPU3).empty());
    EXPECT_TRUE(rows(TableId::OVznosy).empty());
}

// Whichever table's commit fails, the packs and documents of the file that
// were committed before it are taken out again: the file is named, nothing
// of it stays, and no row waits for the document next given its number.
TEST_F(DbfImportTest, ACommitThatFailsLeavesNoRowForTheNextDocument) {
    // Two working ПУ-3, two working hirings, and one archived file of each kind, so that every
    // table of both sets is written by the import.
    file("OPER/indsved.dbf", "indsved")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}, {"DNPER", "20030101"}, {"DKPER", "20031231"}})
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A002PB1"}, {"DNPER", "20030101"}, {"DKPER", "20031231"}})
        .write();
    file("OPER/priemuv.dbf", "priemuv")
        .add({{"CTIPF", "И"}, {"DNPER", "20030101"}, {"DKPER", "20030331"}, {"CFZL", "ГУСЕВ"}})
        .add({{"CTIPF", "И"}, {"DNPER", "20030101"}, {"DKPER", "20030331"}, {"CFZL", "ДЕМИН"}})
        .write();
    file("ARXIV/apriemuv.dbf", "priemuv")
        .add({{"CTIPF", "И"}, {"DNPER", "20030101"}, {"DKPER", "20030331"}, {"CFZL", "ЕГОРОВ"}, {"GODPACH", "2003"},
              {"NOMPACH", "13"}})
        .write();
    file("ARXIV/aindsved.dbf", "indsved")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A003PB1"}, {"DNPER", "20030401"}, {"DKPER", "20030630"},
              {"GODPACH", "2003"}, {"NOMPACH", "14"}})
        .write();
    // Each source file, with the table of its documents and its pack.
    const struct Source {
        const char* file;
        TableId documents;
        const char* pack;
    } individuals{"OPER/indsved.dbf", TableId::OPU3, nullptr}, movements{"OPER/priemuv.dbf", TableId::OPU2, nullptr},
        archivedMovements{"ARXIV/apriemuv.dbf", TableId::APU2, "00013"},
        archivedIndividuals{"ARXIV/aindsved.dbf", TableId::APU3, "00014"};
    // Each case makes commits to one table fail and lists the source files that must then be named
    // and fully taken out. A failing APach takes both archive files, because both create packs.
    const struct {
        const char* failing;
        std::vector<Source> failed;
    } cases[] = {
        {"OPER/TableOPU3", {individuals}},
        {"OPER/TableOVznosy", {individuals}},
        {"OPER/TableOPU2", {movements}},
        {"OPER/TableODvig", {movements}},
        {"ARXIV/TableAPach", {archivedMovements, archivedIndividuals}},
        {"ARXIV/TableAPU2", {archivedMovements}},
        {"ARXIV/TableADvig", {archivedMovements}},
        {"ARXIV/TableAPU3", {archivedIndividuals}},
        {"ARXIV/TableAVznosy", {archivedIndividuals}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // Each case starts from empty data folders (dir/OPER and dir/ARXIV, not the source folder
        // old), so cases do not see each other's rows.
        module.reset();
        fs::remove_all(dir / "OPER");
        fs::remove_all(dir / "ARXIV");
        open();
        // Sync failures are injected only around the import and cleared right after, so the checks
        // below read a working disk.
        faulty_vfs::failSyncsTo(c.failing);
        const auto result = import();
        faulty_vfs::failSyncsTo("");
        // Exactly the failed files are named, in file order, and each name is followed directly by
        // "»: ".
        ASSERT_EQ(result.problems.size(), c.failed.size());
        for (std::size_t i = 0; i < c.failed.size(); ++i)
            EXPECT_THAT(result.problems[i], HasSubstr(std::string(c.failed[i].file) + "»: "));

        module.reset();
        open();
        // Checked after reopening, so rows left on disk by the undone commits would be counted
        // here.
        EXPECT_EQ(import_test::strays(*module), 0);
        for (const Source& source : c.failed) {
            EXPECT_TRUE(rows(source.documents).empty()) << source.file;
            if (source.pack) {
                EXPECT_FALSE(t(TableId::APach).lookup(whereEqual("NOMPACH", Value::text(source.pack)), Scope::AllRows))
                    << source.file;
            }
        }
        // A documents table is empty exactly when a failed source fills it; the other files of the
        // same run stay loaded.
        for (TableId documents : {TableId::OPU3, TableId::OPU2, TableId::APU2, TableId::APU3})
            EXPECT_EQ(rows(documents).empty(), std::any_of(c.failed.begin(), c.failed.end(), [&](const Source& s) {
                          return s.documents == documents;
                      }));

        // Documents entered afterwards own only the rows they are given.
        addPack("00099");  // the archive's, in a pack of their own
        // A new ПУ-3 must own exactly its own 12 month rows. Leftover month rows under the key it
        // is given would make the count larger.
        for (const auto& [documents, months] : {std::pair{TableId::OPU3, TableId::OVznosy}, {TableId::APU3, TableId::AVznosy}})
            EXPECT_EQ(rowsOf(months, "IPU3", addDocument(documents)), 12);
        // A new ПУ-2 starts with no movement rows; a leftover row from the undone import would
        // show up here.
        for (const auto& [documents, movement] : {std::pair{TableId::OPU2, TableId::ODvig}, {TableId::APU2, TableId::ADvig}})
            EXPECT_EQ(rowsOf(movement, "IPU2", addDocument(documents)), 0);
    }
}

// A disk that fails while the file's documents and rows commit, and keeps
// failing afterwards, stores nothing of the file: no document waits on disk
// without its rows.
TEST_F(DbfImportTest, AFileWhoseCommitFailsOnAFailingDiskLeavesNothing) {
    // Two documents whose month rows commit to OVznosy, the table made to fail.
    file("OPER/indsved.dbf", "indsved")
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A001PB1"}})
        .add({{"CTIPF", "И"}, {"CNZL", "3150370A002PB1"}})
        .write();
    import_test::failDiskOnceClosed(t(TableId::OVznosy));
    faulty_vfs::failSyncsTo("OPER/TableOVznosy");
    const auto result = import();
    faulty_vfs::failSyncsTo("");
    // Both injected faults are turned off before the module is reopened.
    faulty_vfs::failWrites(false);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_THAT(result.problems[0], HasSubstr("indsved.dbf»: "));

    module.reset();
    open();
    EXPECT_EQ(import_test::strays(*module), 0);
    EXPECT_TRUE(rows(TableId::OPU3).empty());
    // A document entered after the failed import gets exactly 12 month rows, none left from the
    // import.
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", addDocument(TableId::OPU3)), 12);
}

TEST_F(DbfImportTest, TheSourceFilesAreOnlyRead) {
    // One record marked deleted and made read-only below, so any attempt to pack the file or clear
    // the flag would show.
    file("OPER/anketa.dbf", "anketa").add({{"CFZL", "А"}}, true).write();
    file("OPER/priemuv.dbf", "priemuv").add({{"CTIPF", "И"}, {"CFZL", "Б"}}).write();
    const std::string before = bytesOf(old / "OPER/anketa.dbf") + bytesOf(old / "OPER/priemuv.dbf");
    // Read permission only, so the import must succeed without ever opening the file for writing.
    fs::permissions(old / "OPER/anketa.dbf", fs::perms::owner_read);
    const auto result = import();
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    EXPECT_EQ(bytesOf(old / "OPER/anketa.dbf") + bytesOf(old / "OPER/priemuv.dbf"), before);
    std::vector<fs::path> files;
    // The folder is listed to check that no temporary, index or backup file is left beside the
    // sources.
    for (const auto& entry : fs::directory_iterator(old / "OPER")) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_THAT(files, ElementsAre("anketa.dbf", "priemuv.dbf"));
}

// ---- damaged and odd files ----------------------------------------------------

// The record count stands in the header; a damaged header may promise
// billions of records that the file does not hold.
TEST_F(DbfImportTest, AHeaderPromisingMoreRecordsThanTheFileHoldsNamesTheFile) {
    // The header's record count at byte offset 4 is overwritten below with a value far larger than
    // the two records the file holds.
    file("anketa.dbf", "anketa").add({{"CFZL", "ПЕРВЫЙ"}}).add({{"CFZL", "ВТОРОЙ"}}).write();
    {
        std::fstream damaged(old / "anketa.dbf", std::ios::binary | std::ios::in | std::ios::out);
        damaged.seekp(4);
        damaged.write("\xFF\xFF\xFF\x7F", 4);
    }
    file("staj.dbf", "staj").add({{"CNZL", "1"}}).write();
    // The service file beside it still comes in, so the run counts as found with one problem.
    const auto result = import(DbfRun::Menu);
    EXPECT_TRUE(result.found);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_THAT(result.problems[0], HasSubstr((old / "anketa.dbf").string()));
    EXPECT_THAT(result.problems[0], HasSubstr("обрезан"));
    EXPECT_TRUE(rows(TableId::OPU1).empty());
}

// Neither name opens as a table, so nothing is found, and each problem says what stands under the
// name.
TEST_F(DbfImportTest, AFolderOrALinkToNothingNamedLikeATableSaysWhatItIs) {
    fs::create_directories(old / "anketa.dbf");
    fs::create_symlink(old / "gone.dbf", old / "staj.dbf");
    const auto result = import(DbfRun::Menu);
    EXPECT_FALSE(result.found);
    EXPECT_THAT(result.problems, ElementsAre("«" + (old / "anketa.dbf").string() + "»: это папка, а не файл таблицы.",
                                             "«" + (old / "staj.dbf").string() + "»: файл не открывается. Файл или папка не найдены."));
}

// The first run's load begins by keeping copies in the data folder; one that
// may not be written stops it before anything is stored, told in Russian.
TEST_F(DbfImportTest, AFirstLoadThatCannotBeginSaysWhyInRussian) {
    file("OPER/anketa.dbf", "anketa").add({{"CFZL", "А"}}).write();
    // Read and execute only, so the data folder can be listed but nothing can be created in it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    ambrel::imports::DbfFolderImport result;
    {
        const test_support::PermissionsBind bound;
        result = import();
    }
    // Write permission is restored before the checks, so a failed expectation does not leave a
    // folder that the teardown cannot remove.
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_EQ(result.problems.size(), 1u);
    // The message names the copy folder under the data folder, DBFLOAD/OPER, whose creation
    // failed, not the source file.
    EXPECT_EQ(result.problems[0], "Загрузка данных не начата: не удаётся записать «" + (dir / "DBFLOAD/OPER").string() +
                                      "». Нет прав доступа.");
    // The load stopped before storing anything, so the questionnaire from the source is absent.
    EXPECT_TRUE(rows(TableId::OPU1).empty());
}

}  // namespace
}  // namespace datamodule_test
