// Table files: what is posted is on disk, in the table's own file, when the
// post returns and comes back on reopening; a failed write changes neither
// the file nor the record in hand; other-layout files are rebuilt, a value
// that does not fit its column is loaded as well as it fits, and only files
// that are no table of ours are set aside (with their journals), never
// overwritten. Messages say in Russian what happened to which file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "codec/cp1251.h"
#include "dataset/table.h"
#include "dataset/super_journals.h"
#include "dataset/table_file.h"
#include "faulty_vfs.h"
#include "russian_text.h"
#include "table_integrity.h"
#include "test_status.h"

using namespace ambrel::dataset;
using namespace codec::literals;
namespace fs = std::filesystem;

namespace {

Schema personSchema(int nameWidth = 28) {
    ColumnDef rate = floatColumn("RATE");
    return {"People",
            {textColumn("NAME", nameWidth, "Фамилия"), dateColumn("BORN"), dateTimeColumn("STAMP"), int16Column("MONTH"),
             int32Column("PAID"), rate, autoIncColumn("IPU")}};
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void runSql(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}


// The journal of a write that was cut off: the file is then only whole
// once the journal is played back.
bool hotJournal(const fs::path& table) {
    static const std::string magic = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    return bytesOf(table.string() + "-journal").substr(0, 8) == magic;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path file;
    void SetUp() override {
        faulty_vfs::install();
        faulty_vfs::failWrites(false);
        dir = fs::temp_directory_path() / ("dataset-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        file = dir / "TablePeople.cds";
    }
    void TearDown() override {
        faulty_vfs::failWrites(false);
        faulty_vfs::diskFull(false);
        faulty_vfs::failReads(false);
        faulty_vfs::readOnly(false);
        fs::remove_all(dir);
    }
    static void addPerson(Table& t, std::string_view name, int paid) {
        ASSERT_OK(t.append());
        ASSERT_OK(t.setValue("NAME", Value::text(name)));
        ASSERT_OK(t.setValue("PAID", Value::integer(paid)));
        ASSERT_OK(t.post());
    }
};

TEST_F(FileTest, AMissingFileBecomesAnEmptyTableThatDescribesItsColumns) {
    Table t(personSchema());
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Created);
    EXPECT_TRUE(t.isEmpty());
    t.close();
    EXPECT_EQ(fs::directory_iterator(dir)->path(), file);  // at rest the table is one file

    Table scratch(Schema{"TableTemp", {}});
    ASSERT_OK(scratch.openAsIs(file));
    ASSERT_EQ(scratch.columnCount(), 7);
    EXPECT_EQ(scratch.column(0).name, "NAME");
    EXPECT_EQ(scratch.column(0).width, 28);
    EXPECT_EQ(scratch.column(6).type, ColumnType::AutoInc);
    EXPECT_TRUE(scratch.readOnly());
}

TEST_F(FileTest, EveryKindOfValueComesBackOnReopening) {
    {
        Table t(personSchema());
        ASSERT_OK(t.open(file));
        ASSERT_OK(t.insert());
        ASSERT_OK(t.setValue("NAME", Value::text("ЁЛКИН-ПАЛКИН"_w)));
        ASSERT_OK(t.setText("BORN", "29/02/2000"));
        ASSERT_OK(t.setValue("STAMP", Value::dateTime(makeDateTime(*makeDate(2003, 4, 5), 6, 7, 8, 9))));
        ASSERT_OK(t.setValue("MONTH", Value::integer(-12)));
        ASSERT_OK(t.setValue("PAID", Value::integer(0)));
        ASSERT_OK(t.setText("RATE", "34,5"));
        ASSERT_OK(t.post());
        addPerson(t, "", 1);
    }
    Table t(personSchema());
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Opened);
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.text("NAME"), "ЁЛКИН-ПАЛКИН"_w);
    EXPECT_EQ(t.text("BORN"), "29/02/2000");
    EXPECT_EQ(t.value("STAMP"), Value::dateTime(makeDateTime(*makeDate(2003, 4, 5), 6, 7, 8, 9)));
    EXPECT_EQ(t.value("MONTH"), Value::integer(-12));
    EXPECT_EQ(t.value("PAID"), Value::integer(0));
    EXPECT_EQ(t.text("RATE"), "34,5");
    EXPECT_EQ(t.value("IPU"), Value::integer(1));
    ASSERT_OK(t.next());
    EXPECT_TRUE(t.value("NAME").isNull());
    EXPECT_TRUE(t.value("RATE").isNull());
}

TEST_F(FileTest, RowsRemovedByConditionGoInOneWriteOrNotAtAll) {
    {
        Table t(personSchema());
        ASSERT_OK(t.open(file));
        for (int i = 0; i < 5; ++i) addPerson(t, "P" + std::to_string(i), i % 2);
        faulty_vfs::failWrites(true);
        EXPECT_TRUE(t.removeWhere(whereEqual("PAID", Value::integer(1))).isFailed());
        faulty_vfs::failWrites(false);
        EXPECT_EQ(t.recordCount(), 5);
        ASSERT_OK(t.removeWhere(whereEqual("PAID", Value::integer(1))));
        EXPECT_EQ(t.recordCount(), 3);
    }
    Table t(personSchema());
    ASSERT_OK(t.open(file));
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.count(whereEqual("PAID", Value::integer(1))), 0);
}

TEST_F(FileTest, EditsAndDeletesAreKeptAndNumbersAreNotReusedAcrossSessions) {
    {
        Table t(personSchema());
        ASSERT_OK(t.open(file));
        addPerson(t, "A", 1);
        addPerson(t, "B", 2);
        ASSERT_OK(t.first());
        ASSERT_OK(t.edit());
        ASSERT_OK(t.setValue("PAID", Value::integer(10)));
        ASSERT_OK(t.post());
        ASSERT_OK(t.last());
        ASSERT_OK(t.remove());
    }
    Table t(personSchema());
    ASSERT_OK(t.open(file));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.value("PAID"), Value::integer(10));
    addPerson(t, "C", 3);
    EXPECT_EQ(t.value("IPU"), Value::integer(3));
}

TEST_F(FileTest, AFailedWriteKeepsTheFileAndTheRecordInHand) {
    Table t(personSchema());
    ASSERT_OK(t.open(file));
    addPerson(t, "A", 1);

    faulty_vfs::failWrites(true);
    ASSERT_OK(t.append());
    ASSERT_OK(t.setValue("NAME", Value::text("B")));
    const Status insert = t.post();
    EXPECT_TRUE(insert.isFailed());
    EXPECT_NE(insert.message().find(file.string()), std::string::npos);
    EXPECT_EQ(t.state(), State::Insert);
    EXPECT_EQ(t.text("NAME"), "B");
    ASSERT_OK(t.cancel());

    ASSERT_OK(t.edit());
    ASSERT_OK(t.setValue("PAID", Value::integer(99)));
    EXPECT_TRUE(t.post().isFailed());
    EXPECT_EQ(t.state(), State::Edit);
    EXPECT_EQ(t.value("PAID"), Value::integer(99));
    EXPECT_EQ(t.shownRowCount(), 1);
    ASSERT_OK(t.cancel());
    EXPECT_TRUE(t.remove().isFailed());
    EXPECT_EQ(t.recordCount(), 1);

    faulty_vfs::failWrites(false);
    ASSERT_OK(t.edit());
    ASSERT_OK(t.setValue("PAID", Value::integer(7)));
    ASSERT_OK(t.post());  // retried once the disk works again
    t.close();
    Table again(personSchema());
    ASSERT_OK(again.open(file));
    ASSERT_EQ(again.recordCount(), 1);
    EXPECT_EQ(again.text("NAME"), "A");
    EXPECT_EQ(again.value("PAID"), Value::integer(7));
}

TEST_F(FileTest, APostErrorHandlerCanRewordTheFailure) {
    Table t(personSchema());
    ASSERT_OK(t.open(file));
    t.events().onPostError = [](Table&, Status& failure) { failure.setMessage("Дубль номера месяца!"); };
    faulty_vfs::failWrites(true);
    ASSERT_OK(t.insert());
    ASSERT_OK(t.setValue("NAME", Value::text("A")));
    const Status s = t.post();
    EXPECT_TRUE(s.isFailed());
    EXPECT_EQ(s.message(), "Дубль номера месяца!");
    EXPECT_EQ(t.state(), State::Insert);
}

TEST_F(FileTest, BadFilesAreSetAsideWithTheirContentAndReplacedByAnEmptyTable) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"not a database", [](const fs::path& p) { writeBytes(p, "PK\x03\x04 this is a zip, not a table"); }},
        {"a database of something else",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes(x TEXT); INSERT INTO notes VALUES ('keep me')", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a torn file",
         [](const fs::path& p) {
             {
                 Table t(personSchema());
                 ASSERT_OK(t.open(p));
                 for (int i = 0; i < 300; ++i) addPerson(t, "ПЕРСОНА"_w, i);
             }
             std::string bytes = bytesOf(p);
             writeBytes(p, bytes.substr(0, bytes.size() / 2));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(file);
        const std::string original = bytesOf(file);
        Table t(personSchema());
        OpenReport report;
        ASSERT_OK(t.open(file, {}, &report));
        EXPECT_EQ(report.outcome, OpenReport::Outcome::SetAside);
        EXPECT_TRUE(t.isEmpty());
        ASSERT_FALSE(report.asideFile.empty());
        EXPECT_EQ(bytesOf(report.asideFile), original);
        EXPECT_NE(report.notice.find(report.asideFile.filename().string()), std::string::npos);
        EXPECT_NE(report.notice.find(file.string()), std::string::npos);
        EXPECT_TRUE(saysInRussian(report.notice));
    }
}

TEST_F(FileTest, SettingAsideMovesTheFileWithEveryCompanionUnderOneNewName) {
    const std::map<std::string, std::string> set = {
        {"", "the table"}, {"-journal", "its journal"}, {"-wal", "its log"}, {"-shm", "its shared memory"}};
    for (const auto& [suffix, bytes] : set) writeBytes(file.string() + suffix, bytes);
    const fs::path first = setAside(file);
    ASSERT_FALSE(first.empty());
    writeBytes(file, "the next table");
    writeBytes(file.string() + "-journal", "the next journal");
    const fs::path second = setAside(file);  // within the same second
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);

    std::vector<std::string> expected;
    for (const auto& [suffix, bytes] : set) {
        EXPECT_EQ(bytesOf(first.string() + suffix), bytes);
        expected.push_back(first.filename().string() + suffix);
    }
    EXPECT_EQ(bytesOf(second), "the next table");
    EXPECT_EQ(bytesOf(second.string() + "-journal"), "the next journal");
    expected.push_back(second.filename().string());
    expected.push_back(second.filename().string() + "-journal");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir), expected);  // nothing left under the table's name
}

TEST_F(FileTest, ATableFileSetAsideTakesWhatTheEngineLeftBesideIt) {
    writeBytes(file, "this is no table");
    writeBytes(file.string() + "-shm", "its shared memory");
    Table t(personSchema());
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    ASSERT_EQ(report.outcome, OpenReport::Outcome::SetAside);
    t.close();
    const std::string aside = report.asideFile.filename().string();
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"TablePeople.cds", aside, aside + "-shm"}));
    EXPECT_EQ(bytesOf(report.asideFile), "this is no table");
    EXPECT_EQ(integrityOf(file), "ok");
}

// What an interrupted setting aside or a crash can leave: a journal of rows
// under the name of a table file that is no longer there. The new empty
// table must not take those rows in.
TEST_F(FileTest, ANewTableNeverTakesInAJournalLeftUnderItsName) {
    {
        Table t(personSchema());
        ASSERT_OK(t.open(file));
        for (int i = 0; i < 200; ++i) addPerson(t, "ПЕРСОНА"_w, i);
    }
    // A write cut off half way: its journal holds the old pages.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; DELETE FROM rows", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string journal = bytesOf(file.string() + "-journal");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    fs::remove(file);
    writeBytes(file.string() + "-journal", journal);
    ASSERT_TRUE(hotJournal(file));

    Table t(personSchema());
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Created);
    EXPECT_TRUE(t.isEmpty());
    addPerson(t, "НОВЫЙ"_w, 1);
    t.close();
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"TablePeople.cds"});
    EXPECT_EQ(integrityOf(file), "ok");
    Table again(personSchema());
    ASSERT_OK(again.open(file));
    EXPECT_EQ(again.recordCount(), 1);
}

// A value that does not fit its column is no reason to give up the table:
// it is loaded cut to width, or empty when it cannot be read, written back
// so, and each change is named for the user.
TEST_F(FileTest, AValueThatDoesNotFitItsColumnIsLoadedAsWellAsItFitsAndTheTableKept) {
    {
        Table t(personSchema());
        ASSERT_OK(t.open(file));
        for (int i = 1; i <= 5; ++i) addPerson(t, std::string("ИМЯ"_w) + std::to_string(i), i);
    }
    const std::string longName = codec::toUtf8("ОЧЕНЬ-ДЛИННАЯ-ФАМИЛИЯ-ДВОЙНАЯ-ПРЕДЛИННАЯ"_w);  // 40 letters
    const struct Case {
        int row;
        const char* column;
        const char* field;   // as the notice names it
        std::string stored;  // SQL literal
        Value loaded;
        const char* told;
    } cases[] = {
        {2, "NAME", "«Фамилия» (NAME)", "'" + longName + "'", Value::text("ОЧЕНЬ-ДЛИННАЯ-ФАМИЛИЯ-ДВОЙНА"_w),
         "обрезано до 28 знаков (отброшено «Я-ПРЕДЛИННАЯ»)"},
        {3, "PAID", "«PAID»", "'много'", Value(), "значение «много» не подходит, поле очищено"},
        {3, "MONTH", "«MONTH»", "70000", Value(), "значение 70000 не подходит, поле очищено"},
        {4, "BORN", "«BORN»", "'31.02.2000'", Value(), "значение «31.02.2000» не подходит, поле очищено"},
        {5, "RATE", "«RATE»", "x'00ff'", Value(), "значение не читается, поле очищено"},
    };
    for (const Case& c : cases)
        runSql(file, ("UPDATE rows SET " + std::string(c.column) + " = " + c.stored + " WHERE _key = " +
                      std::to_string(c.row)).c_str());

    Table t(personSchema());
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Corrected);
    ASSERT_EQ(t.recordCount(), 5);
    EXPECT_EQ(report.notice.rfind("В таблице «People» (файл «" + file.string() + "»)", 0), 0u) << report.notice;
    EXPECT_TRUE(saysInRussian(report.notice));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const RowRef row = t.lookup(whereEqual("IPU", Value::integer(c.row)));
        ASSERT_TRUE(row);
        EXPECT_EQ(row.value(c.column), c.loaded);
        const std::string item = "запись № " + std::to_string(c.row) + ", поле " + c.field + ": " + c.told;
        EXPECT_NE(report.notice.find(item), std::string::npos) << report.notice;
    }
    EXPECT_EQ(t.lookup(whereEqual("IPU", Value::integer(1))).text("NAME"), "ИМЯ1"_w);
    EXPECT_EQ(t.lookup(whereEqual("IPU", Value::integer(3))).text("NAME"), "ИМЯ3"_w);
    t.close();

    Table again(personSchema());
    ASSERT_OK(again.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Opened);
    EXPECT_TRUE(report.notice.empty());
    EXPECT_EQ(again.lookup(whereEqual("IPU", Value::integer(2))).text("NAME"), "ОЧЕНЬ-ДЛИННАЯ-ФАМИЛИЯ-ДВОЙНА"_w);
}

TEST_F(FileTest, AFileInUseOrUnreadableIsReportedAndLeftAlone) {
    Table holder(personSchema());
    ASSERT_OK(holder.open(file));
    addPerson(holder, "A", 1);
    Table second(personSchema());
    const Status busy = second.open(file);
    EXPECT_TRUE(busy.isFailed());
    EXPECT_EQ(busy.message().rfind("Файл таблицы «" + file.string() + "» занят другой программой.", 0), 0u) << busy.message();
    EXPECT_TRUE(saysInRussian(busy.message()));
    holder.close();

    const std::string before = bytesOf(file);
    faulty_vfs::failReads(true);
    const Status unreadable = second.open(file);
    faulty_vfs::failReads(false);
    EXPECT_TRUE(unreadable.isFailed());
    EXPECT_EQ(unreadable.message().rfind("Ошибка чтения файла таблицы «" + file.string() + "».", 0), 0u) << unreadable.message();
    EXPECT_TRUE(saysInRussian(unreadable.message()));
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"TablePeople.cds"});  // nothing set aside
    EXPECT_EQ(bytesOf(file), before);

    faulty_vfs::readOnly(true);
    const Status readOnly = second.open(file);
    faulty_vfs::readOnly(false);
    EXPECT_TRUE(readOnly.isFailed());
    EXPECT_EQ(readOnly.message().rfind("Файл таблицы «" + file.string() + "» доступен только для чтения.", 0), 0u)
        << readOnly.message();
    EXPECT_EQ(bytesOf(file), before);

    Table strict(personSchema());
    OpenOptions noCreate;
    noCreate.createMissing = false;
    EXPECT_TRUE(strict.open(dir / "missing.cds", noCreate).isFailed());
    fs::create_directories(dir / "folder.cds");
    const Status folder = strict.open(dir / "folder.cds");
    EXPECT_TRUE(folder.isFailed());
    EXPECT_EQ(folder.message().rfind("Файл таблицы «" + (dir / "folder.cds").string() + "» не удаётся открыть.", 0), 0u)
        << folder.message();
    EXPECT_TRUE(saysInRussian(folder.message()));
}

TEST_F(FileTest, AFailedPostSaysWhatHappenedToWhichFile) {
    const struct {
        void (*fault)(bool);
        std::string said;
        int code;  // the engine's, told by its number alone
    } cases[] = {
        {faulty_vfs::failWrites, "Ошибка записи в файл таблицы «" + file.string() + "».", SQLITE_IOERR_WRITE},
        {faulty_vfs::diskFull, "На диске нет места для файла таблицы «" + file.string() + "».", SQLITE_FULL},
    };
    Table t(personSchema());
    ASSERT_OK(t.open(file));
    ASSERT_OK(t.append());
    ASSERT_OK(t.setValue("NAME", Value::text("B")));
    for (const auto& c : cases) {
        c.fault(true);
        const Status s = t.post();
        c.fault(false);
        ASSERT_TRUE(s.isFailed());
        EXPECT_EQ(s.message(), "Не удалось добавить запись. " + c.said +
                                   " Изменение не сохранено. Подробности: код ошибки SQLite " + std::to_string(c.code) + ".");
        EXPECT_TRUE(saysInRussian(s.message()));
        EXPECT_EQ(t.state(), State::Insert);
    }
    ASSERT_OK(t.post());
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(FileTest, AColumnOfAnotherWidthOrTypeIsRebuiltKeepingEveryRow) {
    Schema old = personSchema(4);
    old.columns[4] = textColumn("PAID", 6);  // once stored as text
    {
        Table t(old);
        ASSERT_OK(t.open(file));
        for (const char* paid : {"12", "", "-7"}) {
            ASSERT_OK(t.append());
            ASSERT_OK(t.setValue("NAME", Value::text("ABCD")));
            ASSERT_OK(t.setValue("PAID", Value::text(paid)));
            ASSERT_OK(t.post());
        }
        ASSERT_OK(t.first());
        ASSERT_OK(t.remove());  // numbers 2 and 3 remain
    }
    Table t(personSchema(2));
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Repaired);
    EXPECT_NE(report.notice.find("NAME"), std::string::npos);
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.text("NAME"), "AB");
    EXPECT_EQ(t.value("IPU"), Value::integer(2));
    EXPECT_TRUE(t.value("PAID").isNull());
    ASSERT_OK(t.next());
    EXPECT_EQ(t.value("PAID"), Value::integer(-7));
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
    addPerson(t, "Z", 1);
    EXPECT_EQ(t.value("IPU"), Value::integer(4));
}

TEST_F(FileTest, ARebuildThatCannotBeWrittenLeavesTheOldFile) {
    {
        Table t(personSchema(4));
        ASSERT_OK(t.open(file));
        addPerson(t, "ABCD", 1);
    }
    const std::string before = bytesOf(file);
    faulty_vfs::failWrites(true);
    Table t(personSchema(2));
    EXPECT_TRUE(t.open(file).isFailed());
    faulty_vfs::failWrites(false);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(t.isOpen());
}

TEST_F(FileTest, ALayoutThatCannotBeRebuiltIsSetAsideAndNamed) {
    Schema other = personSchema();
    other.columns.erase(other.columns.begin() + 3);  // no MONTH
    {
        Table t(other);
        ASSERT_OK(t.open(file));
        addPerson(t, "A", 1);
    }
    Table t(personSchema());
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::SetAside);
    EXPECT_NE(report.notice.find("MONTH"), std::string::npos);
    Table kept(Schema{"TableTemp", {}});
    ASSERT_OK(kept.openAsIs(report.asideFile));
    EXPECT_EQ(kept.recordCount(), 1);
}

// A file left by a build that kept a write-ahead log beside the table: the
// rows in the log are taken in, and from then on the file alone holds them.
TEST_F(FileTest, RowsLeftInAWriteAheadLogAreTakenIntoTheFile) {
    const fs::path crashed = dir / "Crashed.cds";
    {
        Table t(personSchema());
        ASSERT_OK(t.open(file));
        addPerson(t, "A", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO rows (NAME, PAID) VALUES ('B', 2); INSERT INTO rows (NAME, PAID) VALUES ('C', 3)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(file, crashed);  // as a crash leaves them: the rows only in the log
    fs::copy_file(file.string() + "-wal", crashed.string() + "-wal");
    sqlite3_close(db);

    {
        Table t(personSchema());
        ASSERT_OK(t.open(crashed));
        EXPECT_EQ(t.recordCount(), 3);
        EXPECT_FALSE(fs::exists(crashed.string() + "-wal"));
    }
    fs::copy_file(crashed, dir / "Copy.cds");
    EXPECT_EQ(integrityOf(dir / "Copy.cds"), "ok");
    Table copy(personSchema());
    ASSERT_OK(copy.open(dir / "Copy.cds"));
    EXPECT_EQ(copy.recordCount(), 3);
}

// A child posts rows, numbered on from the largest number in the file, and
// reports each post that returned; it is killed at a random moment, many
// times over. After each kill a copy of the table file alone must hold every
// reported row and pass the integrity check. A kill that cut a post off
// after it began to change the file leaves a journal to play back: what the
// next opening does. Only then is no post in progress, and the copy is made.
TEST_F(FileTest, AfterEveryKillTheTableFileAloneHoldsEveryAcknowledgedPost) {
    constexpr int kKills = 30;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(0, 15000);  // microseconds after the round's first post
    std::set<int> acknowledged;
    const fs::path copy = dir / "Copy.cds";
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            Table t(personSchema());
            if (!t.open(file).ok()) _exit(2);
            std::int64_t last = 0;
            t.forEach({}, Scope::AllRows, [&](const RowRef& row) { last = std::max(last, row.value("PAID").asInteger()); });
            for (int i = int(last) + 1;; ++i) {
                if (!t.append().ok() || !t.setValue("NAME", Value::text("ЗАПИСЬ"_w)).ok() ||
                    !t.setValue("PAID", Value::integer(i)).ok() || !t.post().ok())
                    _exit(3);
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        close(pipeFds[1]);
        int n = 0;
        if (read(pipeFds[0], &n, sizeof n) == sizeof n) acknowledged.insert(n);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(pipeFds[0], &n, sizeof n) == sizeof n) acknowledged.insert(n);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);

        if (hotJournal(file)) {
            Table t(personSchema());
            ASSERT_OK(t.open(file));
        }
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        ASSERT_EQ(integrityOf(copy), "ok");
        Table t(personSchema());
        OpenReport report;
        ASSERT_OK(t.open(copy, {}, &report));
        EXPECT_EQ(report.outcome, OpenReport::Outcome::Opened);
        std::set<int> found;
        t.forEach({}, Scope::AllRows, [&](const RowRef& row) {
            const int paid = int(row.value("PAID").asInteger());
            found.insert(paid);
            EXPECT_EQ(row.text("NAME"), "ЗАПИСЬ"_w);
            EXPECT_EQ(row.value("IPU"), Value::integer(paid));
        });
        ASSERT_TRUE(std::includes(found.begin(), found.end(), acknowledged.begin(), acknowledged.end()))
            << acknowledged.size() << " acknowledged, " << found.size() << " in the copy";
    }
    EXPECT_GE(acknowledged.size(), std::size_t(kKills));
}

// A journal as SQLite leaves it when a commit over several files stopped
// before its header was made valid: zeroed, with the super-journal it
// belongs to named at its end.
std::string journalNaming(const std::string& superJournal) {
    std::string journal(512, '\0');
    journal += std::string("\0\0\0\x41", 4) + superJournal;
    const auto bigEndian = [&](std::uint32_t n) {
        for (int shift = 24; shift >= 0; shift -= 8) journal += char((n >> shift) & 0xFF);
    };
    std::uint32_t checksum = 0;
    for (char c : superJournal) checksum += std::uint32_t(c);
    bigEndian(std::uint32_t(superJournal.size()));
    bigEndian(checksum);
    return journal + "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
}

// A super-journal goes only when no journal it lists can still need it; a
// journal of a file not held here may belong to a commit under way.
TEST_F(FileTest, ASuperJournalGoesOnlyWhenNoJournalItListsNeedsIt) {
    const fs::path held = dir / "A.cds", other = dir / "B.cds";
    const std::string journal = held.string() + "-journal", otherJournal = other.string() + "-journal";
    const struct {
        const char* what;
        std::vector<std::string> listed;
        std::map<std::string, std::string> journals;  // the super-journal's name stands for "$"
        bool kept;
    } cases[] = {
        {"no journal it lists is left", {journal, otherJournal}, {}, false},
        {"a journal names it", {journal}, {{journal, "$"}}, true},
        {"the journal names another one", {journal}, {{journal, held.string() + "-mj2"}}, false},
        {"the journal names none", {journal}, {{journal, ""}}, false},
        {"a file not held has its journal", {journal, otherJournal}, {{otherJournal, ""}}, true},
        {"a file not held has no journal", {otherJournal}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& f : {held, other}) writeBytes(f, "a table");
        const fs::path super = held.string() + "-mj0A1B2C3D4";
        std::string list;
        for (const std::string& name : c.listed) list += name + '\0';
        writeBytes(super, list);
        for (const auto& [name, named] : c.journals)
            writeBytes(name, named.empty() ? std::string(600, '\0') : journalNaming(named == "$" ? super.string() : named));
        removeStaleSuperJournals({held});
        EXPECT_EQ(fs::exists(super), c.kept);
        for (const auto& [name, named] : c.journals) EXPECT_TRUE(fs::exists(name)) << "journals are never removed here";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Beside a file not held, a super-journal is not judged at all.
    writeBytes(other, "a table");
    writeBytes(other.string() + "-mj0A1B2C3D4", "");
    removeStaleSuperJournals({held});
    EXPECT_TRUE(fs::exists(other.string() + "-mj0A1B2C3D4"));
}

}  // namespace
