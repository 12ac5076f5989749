// What the imports need of the table layer. Batches: rows of a batch are on
// disk only after its commit, a rollback or a failed commit gives the files
// and the rows in memory back their state before the batch, a batch of
// several tables commits in all of their files or in none, and a commit
// reported failed that reached the files all the same is kept and said so.
// Finding the rows of one document among many by its key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "codec/cp1251.h"
#include "dataset/batch.h"
#include "dataset/table.h"
#include "faulty_vfs.h"
#include "test_status.h"

using namespace ambrel::dataset;
using namespace codec::literals;
namespace fs = std::filesystem;

namespace {

Schema rowSchema(std::string name) {
    return {std::move(name), {textColumn("NAME", 28), int32Column("OWNER"), autoIncColumn("IPU")}};
}

class TableLayerTest : public ::testing::Test {
protected:
    fs::path dir;
    Table documents{rowSchema("Documents")};
    Table rows{rowSchema("Rows")};

    void SetUp() override {
        faulty_vfs::install();
        faulty_vfs::failWrites(false);
        faulty_vfs::diskFull(false);
        dir = fs::temp_directory_path() / ("import-batch-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        ASSERT_OK(documents.open(dir / "documents.cds"));
        ASSERT_OK(rows.open(dir / "rows.cds"));
        ASSERT_OK(documents.setOrder({"NAME"}));
        add(documents, "КЕПКИН"_w, 0);
    }
    void TearDown() override {
        faulty_vfs::failWrites(false);
        faulty_vfs::failSyncsTo("");
        documents.close();
        rows.close();
        fs::remove_all(dir);
    }
    static void add(Table& t, std::string_view name, int owner) {
        ASSERT_OK(t.append());
        ASSERT_OK(t.setValue("NAME", Value::text(name)));
        ASSERT_OK(t.setValue("OWNER", Value::integer(owner)));
        ASSERT_OK(t.post());
    }
    // The tables as a fresh opening finds them.
    void reopen() {
        documents.close();
        rows.close();
        ASSERT_OK(documents.open(dir / "documents.cds"));
        ASSERT_OK(rows.open(dir / "rows.cds"));
    }
};

TEST_F(TableLayerTest, RowsOfACommittedBatchAreOnDiskAndKeepTheirKeys) {
    {
        Batch batch({&rows, &documents});
        ASSERT_OK(batch.started());
        for (int i = 0; i < 3; ++i) add(documents, std::string("А"_w) + std::to_string(i), 0);
        add(rows, "row", 2);
        ASSERT_OK(batch.commit());
    }
    EXPECT_EQ(documents.recordCount(), 4);
    reopen();
    EXPECT_EQ(documents.recordCount(), 4);
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.value("IPU"), Value::integer(1));
    // Writes after the batch are single transactions again.
    add(rows, "later", 3);
    reopen();
    EXPECT_EQ(rows.recordCount(), 2);
}

TEST_F(TableLayerTest, ABatchNotCommittedLeavesFileAndMemoryAsBefore) {
    ASSERT_OK(documents.first());
    {
        Batch batch({&rows, &documents});
        ASSERT_OK(batch.started());
        add(documents, "ААА"_w, 0);  // sorts before the current record
        add(rows, "row", 1);
        ASSERT_OK(documents.append());
        ASSERT_OK(documents.setValue("NAME", Value::text("half-typed")));
    }
    EXPECT_EQ(documents.state(), State::Browse);
    EXPECT_EQ(documents.recordCount(), 1);
    EXPECT_EQ(documents.text("NAME"), "КЕПКИН"_w);
    EXPECT_TRUE(rows.isEmpty());
    reopen();
    EXPECT_EQ(documents.recordCount(), 1);
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(TableLayerTest, ACommitOnAFullDiskLeavesNothingOfTheBatch) {
    Batch batch({&rows, &documents});
    ASSERT_OK(batch.started());
    for (int i = 0; i < 50; ++i) add(rows, "row", 1);
    add(documents, "БАТЧЕВ"_w, 0);
    faulty_vfs::diskFull(true);
    EXPECT_TRUE(batch.commit().isFailed());
    faulty_vfs::diskFull(false);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(documents.recordCount(), 1);
    add(rows, "after", 1);
    reopen();
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(documents.recordCount(), 1);
}

// In a batch a row's write fails in that row's file, which is named. The
// commit writes every file of the batch and their common journal, and the
// engine does not say which of them found no room: the folder that holds
// them is named, never the batch's first file alone.
TEST_F(TableLayerTest, AFullDiskNamesTheFileOfTheRowOrTheFolderOfTheBatch) {
    const std::string tail = " Изменение не сохранено. Подробности: код ошибки SQLite 13.";
    {
        Batch batch({&documents, &rows});
        ASSERT_OK(batch.started());
        ASSERT_OK(rows.append());
        ASSERT_OK(rows.setValue("NAME", Value::text("row")));
        faulty_vfs::diskFull(true);
        const Status s = rows.post();
        faulty_vfs::diskFull(false);
        EXPECT_EQ(s.message(), "Не удалось добавить запись. На диске нет места для файла таблицы «" +
                                   (dir / "rows.cds").string() + "»." + tail);
        ASSERT_OK(rows.cancel());
    }
    Batch batch({&documents, &rows});
    ASSERT_OK(batch.started());
    for (int i = 0; i < 50; ++i) add(rows, "row", 1);
    faulty_vfs::diskFull(true);
    const Status s = batch.commit();
    faulty_vfs::diskFull(false);
    EXPECT_EQ(s.message(), "Не удалось сохранить изменения. На диске нет места для файлов таблиц в папке «" + dir.string() + "»." + tail);
    EXPECT_TRUE(rows.isEmpty());
}

// A disk that fails every write fails the rollback too: a table that cannot
// read its rows again is closed rather than show rows that are not on disk.
TEST_F(TableLayerTest, OnAFailingDiskNoTableShowsRowsOfTheBatch) {
    Batch batch({&rows, &documents});
    ASSERT_OK(batch.started());
    for (int i = 0; i < 50; ++i) add(rows, "row", 1);
    add(documents, "БАТЧЕВ"_w, 0);
    faulty_vfs::failWrites(true);
    EXPECT_TRUE(batch.commit().isFailed());
    faulty_vfs::failWrites(false);
    EXPECT_TRUE(!rows.isOpen() || rows.isEmpty());
    EXPECT_TRUE(!documents.isOpen() || documents.recordCount() == 1);
    reopen();
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(documents.recordCount(), 1);
}

// Whichever file's commit fails, none of the batch stays in any of them: the
// rows never wait on disk for a document whose number the next one takes.
TEST_F(TableLayerTest, ACommitThatFailsInAnyOfItsFilesLeavesNoneOfTheBatch) {
    const struct {
        const char* failing;
        bool documentsFirst;
    } cases[] = {{"rows.cds", true}, {"documents.cds", true}, {"rows.cds", false}, {"documents.cds", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + (c.documentsFirst ? ", documents first" : ", rows first"));
        {
            Batch batch(c.documentsFirst ? std::vector<Table*>{&documents, &rows} : std::vector<Table*>{&rows, &documents});
            ASSERT_OK(batch.started());
            add(documents, "БАТЧЕВ"_w, 0);
            const std::int64_t owner = documents.value("IPU").asInteger();
            for (int i = 0; i < 3; ++i) add(rows, "row", int(owner));
            faulty_vfs::failSyncsTo(c.failing);
            const Status s = batch.commit();
            faulty_vfs::failSyncsTo("");
            ASSERT_TRUE(s.isFailed());
            EXPECT_FALSE(batch.savedDespiteFailure());
            // The file whose syncs fail cannot be rolled back and read
            // while they do: the failure cannot tell what it holds.
            EXPECT_THAT(s.message(), ::testing::AnyOf(::testing::HasSubstr("Изменение не сохранено."),
                                                      ::testing::HasSubstr("узнать не удалось.")));
        }
        // The table whose file could not be read again is closed.
        EXPECT_TRUE(!documents.isOpen() || documents.recordCount() == 1);
        EXPECT_TRUE(!rows.isOpen() || rows.isEmpty());
        reopen();
        EXPECT_EQ(documents.recordCount(), 1);
        EXPECT_TRUE(rows.isEmpty());
        // The next document owns no row.
        add(documents, "НОВЫЙ"_w, 0);
        EXPECT_EQ(rows.count(whereEqual("OWNER", documents.value("IPU")), Scope::AllRows), 0);
        ASSERT_OK(documents.removeWhere(whereEqual("NAME", Value::text("НОВЫЙ"_w))));
    }
}

// Only closing a journal fails, after the commit point: the batch is in its
// files, the tables keep showing it, and a commit reported failed says so.
TEST_F(TableLayerTest, ACommitThatReachedItsFilesBeforeFailingIsKeptWhole) {
    const struct {
        const char* failing;
        bool withRows;
    } cases[] = {{"documents.cds", false}, {"documents.cds", true}, {"rows.cds", true}};
    int expected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + (c.withRows ? " with rows" : " alone"));
        {
            Batch batch(c.withRows ? std::vector<Table*>{&documents, &rows} : std::vector<Table*>{&documents});
            add(documents, "БАТЧЕВ"_w, 0);
            if (c.withRows) add(rows, "row", int(documents.value("IPU").asInteger()));
            faulty_vfs::failJournalClosing(c.failing);
            const Status s = batch.commit();
            faulty_vfs::failJournalClosing("");
            if (!s.ok()) {
                EXPECT_TRUE(batch.savedDespiteFailure());
                EXPECT_THAT(s.message(), ::testing::HasSubstr("Изменение всё же сохранено в файле."));
            }
        }
        ++expected;
        const int rowCount = rows.recordCount();
        EXPECT_EQ(documents.recordCount(), expected);
        reopen();
        EXPECT_EQ(documents.recordCount(), expected);
        EXPECT_EQ(rows.recordCount(), rowCount);
    }
    EXPECT_EQ(rows.recordCount(), 2);
}

// A single post or deletion whose commit is reported failed after it
// reached the file: the table shows what the file holds, and the failure
// says that the change is saved, so that nobody types it again.
TEST_F(TableLayerTest, ASingleWriteReportedFailedThatReachedTheFileIsShownAsSaved) {
    ASSERT_OK(documents.append());
    ASSERT_OK(documents.setValue("NAME", Value::text("ЕЩЁ"_w)));
    faulty_vfs::failJournalClosing("documents.cds");
    Status s = documents.post();
    faulty_vfs::failJournalClosing("");
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), ::testing::HasSubstr("Изменение всё же сохранено в файле."));
    EXPECT_EQ(documents.state(), State::Browse);
    EXPECT_EQ(documents.recordCount(), 2);
    EXPECT_EQ(documents.text("NAME"), "ЕЩЁ"_w);

    faulty_vfs::failJournalClosing("documents.cds");
    s = documents.remove();
    faulty_vfs::failJournalClosing("");
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), ::testing::HasSubstr("Изменение всё же сохранено в файле."));
    EXPECT_EQ(documents.recordCount(), 1);
    reopen();
    EXPECT_EQ(documents.recordCount(), 1);
    EXPECT_EQ(documents.text("NAME"), "КЕПКИН"_w);

    // A write that did not reach the file keeps the record in edit.
    ASSERT_OK(documents.edit());
    ASSERT_OK(documents.setValue("NAME", Value::text("ДРУГОЙ"_w)));
    faulty_vfs::diskFull(true);
    s = documents.post();
    faulty_vfs::diskFull(false);
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), ::testing::HasSubstr("Изменение не сохранено."));
    EXPECT_EQ(documents.state(), State::Edit);
    ASSERT_OK(documents.cancel());
    reopen();
    EXPECT_EQ(documents.text("NAME"), "КЕПКИН"_w);
}

TEST_F(TableLayerTest, ATableThatIsClosedCannotStartABatch) {
    rows.close();
    Batch batch({&documents, &rows});
    EXPECT_TRUE(batch.started().isFailed());
    EXPECT_TRUE(batch.commit().isFailed());
    add(documents, "ОДИН"_w, 0);
    documents.close();
    ASSERT_OK(documents.open(dir / "documents.cds"));
    EXPECT_EQ(documents.recordCount(), 2);
}

// A batch of one table that need not wait for the disk commits without a
// sync of its file, and is kept; its next batches wait again, and so does
// one over several files whatever it asks.
TEST_F(TableLayerTest, ABatchOfOneTableMayCommitWithoutWaitingForTheDisk) {
    faulty_vfs::failSyncsTo("rows.cds");
    {
        Batch lazy({&rows}, false);
        add(rows, "ЛЕНИВЫЙ"_w, 1);
        EXPECT_OK(lazy.commit());
    }
    {
        Batch synced({&rows});
        add(rows, "СПЕШНЫЙ"_w, 2);
        EXPECT_TRUE(synced.commit().isFailed());
    }
    faulty_vfs::failSyncsTo("");
    reopen();
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.text("NAME"), "ЛЕНИВЫЙ"_w);

    faulty_vfs::failSyncsTo("rows.cds");
    {
        Batch both({&documents, &rows}, false);
        add(rows, "ОБЩИЙ"_w, 3);
        EXPECT_TRUE(both.commit().isFailed());
    }
    faulty_vfs::failSyncsTo("");
    reopen();
    EXPECT_EQ(rows.recordCount(), 1);
}

// Rows looked up by the key that leads their order are found among the run
// of that key only; the answers are those of a walk over every row.
TEST_F(TableLayerTest, RowsOfOneOwnerAreFoundByTheKeyThatLeadsTheirOrder) {
    ASSERT_OK(rows.setOrder({"OWNER", "NAME"}));
    Batch batch({&rows});
    for (int owner : {3, 1, 2, 2, 0, 2})
        for (const char* name : {"b", "a"}) add(rows, name, owner);
    ASSERT_OK(rows.append());
    ASSERT_OK(rows.setValue("NAME", Value::text("a")));
    ASSERT_OK(rows.post());  // no owner
    ASSERT_OK(batch.commit());

    const auto owned = [](int owner) { return whereEqual("OWNER", Value::integer(owner)); };
    EXPECT_EQ(rows.count(owned(2), Scope::AllRows), 6);
    EXPECT_EQ(rows.count(owned(2).where("NAME", Op::Equal, Value::text("b")), Scope::AllRows), 3);
    EXPECT_EQ(rows.count(owned(4), Scope::AllRows), 0);
    EXPECT_EQ(rows.count(Filter().where("OWNER", Op::IsNull), Scope::AllRows), 1);
    EXPECT_EQ(rows.count(Filter().where("OWNER", Op::Greater, Value::integer(1)), Scope::AllRows), 8);
    const RowRef first = rows.lookup(owned(3), Scope::AllRows);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.text("NAME"), "a");
    EXPECT_FALSE(rows.lookup(owned(3).where("NAME", Op::Equal, Value::text("c")), Scope::AllRows));
    std::vector<std::string> names;
    rows.forEach(owned(1), Scope::AllRows, [&](const RowRef& r) { names.push_back(r.text("NAME")); });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    // The view, filtered, the same way.
    ASSERT_OK(rows.setFilter(Filter().where("NAME", Op::Equal, Value::text("b"))));
    ASSERT_OK(rows.setFiltered(true));
    EXPECT_EQ(rows.count(owned(2)), 3);
    EXPECT_EQ(rows.lookup(owned(0)).text("NAME"), "b");
}

}  // namespace
