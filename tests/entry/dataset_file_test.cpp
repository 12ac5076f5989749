// Table files: what is posted is on disk when the post returns and comes
// back on reopening; a failed write changes neither the file nor the record
// in hand; bad, foreign and other-layout files are repaired or set aside,
// never overwritten.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "codec/cp1251.h"
#include "dataset/table.h"
#include "dataset/table_file.h"
#include "faulty_vfs.h"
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
        {"a value that does not fit its column",
         [](const fs::path& p) {
             {
                 Table t(personSchema());
                 ASSERT_OK(t.open(p));
             }
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "PRAGMA journal_mode=DELETE; INSERT INTO rows (PAID) VALUES ('много')", nullptr, nullptr, nullptr);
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
    }
}

TEST_F(FileTest, AFileInUseOrUnreadableIsReportedAndLeftAlone) {
    Table holder(personSchema());
    ASSERT_OK(holder.open(file));
    addPerson(holder, "A", 1);
    Table second(personSchema());
    const Status busy = second.open(file);
    EXPECT_TRUE(busy.isFailed());
    EXPECT_NE(busy.message().find("занят"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // the file and its log

    Table strict(personSchema());
    OpenOptions noCreate;
    noCreate.createMissing = false;
    EXPECT_TRUE(strict.open(dir / "missing.cds", noCreate).isFailed());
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

// A child posts rows and reports each post that returned; it is killed in
// the middle. Every reported row must be in the file, intact.
TEST_F(FileTest, EveryCommittedPostSurvivesAKilledProcess) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        Table t(personSchema());
        if (!t.open(file).ok()) _exit(2);
        for (int i = 1;; ++i) {
            if (!t.append().ok() || !t.setValue("NAME", Value::text("ЗАПИСЬ"_w)).ok() ||
                !t.setValue("PAID", Value::integer(i)).ok() || !t.post().ok())
                _exit(3);
            if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    close(pipeFds[1]);
    int acknowledged = 0, n = 0;
    while (acknowledged < 200 && read(pipeFds[0], &n, sizeof n) == sizeof n) acknowledged = n;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(pipeFds[0], &n, sizeof n) == sizeof n) acknowledged = n;
    close(pipeFds[0]);
    ASSERT_GE(acknowledged, 200);

    Table t(personSchema());
    OpenReport report;
    ASSERT_OK(t.open(file, {}, &report));
    EXPECT_EQ(report.outcome, OpenReport::Outcome::Opened);
    ASSERT_GE(t.recordCount(), acknowledged);
    for (int i = 1; i <= acknowledged; ++i) {
        const RowRef row = t.lookup(whereEqual("PAID", Value::integer(i)));
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row.text("NAME"), "ЗАПИСЬ"_w);
        EXPECT_EQ(row.value("IPU"), Value::integer(i));
    }
}

}  // namespace
