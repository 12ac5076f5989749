// Guards of the data module: what may be inserted and deleted, the
// questions and messages, cascaded deletions and the operational-control
// button around a deletion.
#include <gmock/gmock.h>

#include "datamodule_fixture.h"

namespace datamodule_test {
namespace {

using ::testing::ElementsAre;

const std::string kDelete = "\rУдалить запись?\r";
const std::string kDeleteAll = "\rВместе с этой записью будут удалены\rвсе записи, связанные с ней!\rУдалить запись?\r";
const std::string kTooMany = "\rКоличество листов в пачке не должно превышать 200!\r";

// A ПУ-3 of the working set with two СТАЖ rows.
std::int64_t individualWithRows(DataModuleTest& test, Table& pu3, Table& staj) {
    EXPECT_OK(pu3.append());
    EXPECT_OK(pu3.setValue("PERIOD", Value::text("1")));
    EXPECT_OK(pu3.post());
    for (int i = 0; i < 2; ++i) {
        EXPECT_OK(staj.append());
        EXPECT_OK(staj.setValue("KOKPD", Value::text("1234" + std::to_string(i))));
        EXPECT_OK(staj.post());
    }
    (void)test;
    return pu3.value("IPU").asInteger();
}

TEST_F(DataModuleTest, ARowNeedsADocumentAndADocumentStillBeingEnteredIsPostedFirst) {
    EXPECT_TRUE(t(TableId::ODvig).append().isRefused());
    EXPECT_TRUE(t(TableId::OStaj).append().isRefused());
    EXPECT_TRUE(frontend.shown.empty());

    ASSERT_OK(t(TableId::OPU2).append());
    ASSERT_OK(t(TableId::ODvig).append());
    EXPECT_EQ(t(TableId::OPU2).state(), State::Browse);
    EXPECT_EQ(t(TableId::OPU2).recordCount(), 1);
    EXPECT_EQ(t(TableId::ODvig).value("IPU2"), t(TableId::OPU2).value("IPU"));
    ASSERT_OK(t(TableId::ODvig).post());

    // A ПУ-3 posted this way gets its month rows before the СТАЖ row is added.
    ASSERT_OK(t(TableId::OPU3).append());
    ASSERT_OK(t(TableId::OStaj).append());
    const std::int64_t key = t(TableId::OPU3).value("IPU").asInteger();
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
    EXPECT_EQ(t(TableId::OStaj).value("IPU3"), Value::integer(key));
}

TEST_F(DataModuleTest, TheUserNeitherAddsNorRemovesMonthRowsOfTheWorkingSet) {
    const std::int64_t key = addDocument(TableId::OPU3);
    ASSERT_OK(t(TableId::OPU1).append());
    ASSERT_OK(t(TableId::OPU1).cancel());
    EXPECT_FALSE(module->newRecordPending());

    EXPECT_TRUE(t(TableId::OVznosy).append().isRefused());
    EXPECT_TRUE(module->newRecordPending());  // until the next post or cancel of any table
    EXPECT_TRUE(t(TableId::OVznosy).remove().isRefused());
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
    EXPECT_TRUE(frontend.shown.empty());
    addDocument(TableId::OPU1);
    EXPECT_FALSE(module->newRecordPending());
}

TEST_F(DataModuleTest, DeletingAPu3TakesAllTwelveMonthsAndItsServiceRowsAfterTwoQuestions) {
    const std::int64_t key = individualWithRows(*this, t(TableId::OPU3), t(TableId::OStaj));
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(1, 2, 3));
    ASSERT_OK(t(TableId::OPU3).remove());
    EXPECT_THAT(frontend.texts(), ElementsAre(kDelete, kDeleteAll));
    EXPECT_EQ(frontend.shown[0].caption, "Предупреждение");
    EXPECT_EQ(frontend.shown[0].icon, Icon::Warning);
    EXPECT_EQ(frontend.shown[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(t(TableId::OPU3).recordCount(), 0);
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 0);
    EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", key), 0);
    EXPECT_FALSE(module->internalOperation());

    module.reset();
    open();
    EXPECT_EQ(t(TableId::OVznosy).count({}, Scope::AllRows), 0);
    EXPECT_EQ(t(TableId::OStaj).count({}, Scope::AllRows), 0);
}

TEST_F(DataModuleTest, DeletingAPu2TakesItsMovementRowsAndARowAloneAsksOnce) {
    ASSERT_OK(t(TableId::OPU2).append());
    for (int i = 0; i < 3; ++i) {
        ASSERT_OK(t(TableId::ODvig).append());
        ASSERT_OK(t(TableId::ODvig).setValue("CFZL", Value::text("A" + std::to_string(i))));
        ASSERT_OK(t(TableId::ODvig).post());
    }
    const std::int64_t other = addDocument(TableId::OPU2);
    ASSERT_OK(t(TableId::ODvig).append());
    ASSERT_OK(t(TableId::ODvig).post());
    ASSERT_OK(t(TableId::OPU2).first());

    ASSERT_OK(t(TableId::ODvig).remove());
    EXPECT_THAT(frontend.texts(), ElementsAre(kDelete));
    EXPECT_EQ(t(TableId::ODvig).recordCount(), 2);

    frontend.shown.clear();
    ASSERT_OK(t(TableId::OPU2).remove());
    EXPECT_THAT(frontend.texts(), ElementsAre(kDelete, kDeleteAll));
    EXPECT_EQ(t(TableId::ODvig).count({}, Scope::AllRows), 1);
    EXPECT_EQ(rowsOf(TableId::ODvig, "IPU2", other), 1);

    // A document without rows asks once.
    frontend.shown.clear();
    ASSERT_OK(t(TableId::ODvig).remove());
    ASSERT_OK(t(TableId::OPU2).remove());
    EXPECT_THAT(frontend.texts(), ElementsAre(kDelete, kDelete));
}

TEST_F(DataModuleTest, CancelAtEitherQuestionKeepsEverything) {
    const std::int64_t key = individualWithRows(*this, t(TableId::OPU3), t(TableId::OStaj));
    frontend.answers = {Answer::Cancel};
    EXPECT_TRUE(t(TableId::OPU3).remove().isRefused());
    frontend.answers = {Answer::Ok, Answer::Cancel};
    EXPECT_TRUE(t(TableId::OPU3).remove().isRefused());
    EXPECT_EQ(t(TableId::OPU3).recordCount(), 1);
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
    EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", key), 2);
    EXPECT_EQ(frontend.shown.size(), 3u);
}

TEST_F(DataModuleTest, OperationalControlIsReleasedDuringADeletionAndGivenBackAfterIt) {
    addDocument(TableId::OPU1);
    addDocument(TableId::OPU1);
    frontend.operDown = true;
    frontend.answers = {Answer::Cancel};
    EXPECT_TRUE(t(TableId::OPU1).remove().isRefused());
    EXPECT_TRUE(frontend.operDown);
    ASSERT_OK(t(TableId::OPU1).remove());
    EXPECT_TRUE(frontend.operDown);
    EXPECT_THAT(frontend.operDuringQuestions, ElementsAre(false, false));

    frontend.operDown = false;
    ASSERT_OK(t(TableId::OPU1).remove());
    EXPECT_FALSE(frontend.operDown);
}

TEST_F(DataModuleTest, ADeletionThatCannotBeWrittenKeepsTheRowsAndGivesTheButtonBack) {
    const std::int64_t key = individualWithRows(*this, t(TableId::OPU3), t(TableId::OStaj));
    frontend.operDown = true;
    t(TableId::OPU3).events().beforeScroll = [](Table&) {
        faulty_vfs::failWrites(true);
        return Status::done();
    };
    const Status s = t(TableId::OPU3).remove();
    faulty_vfs::failWrites(false);
    EXPECT_TRUE(s.isFailed());
    EXPECT_TRUE(frontend.operDown);
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
    EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", key), 2);
}

TEST_F(DataModuleTest, TheProgramsOwnDeletionsAskNothingAndLeaveTheButtonAlone) {
    const std::int64_t key = individualWithRows(*this, t(TableId::OPU3), t(TableId::OStaj));
    frontend.operDown = true;
    {
        const FlagScope internal = module->internalOperationScope();
        ASSERT_OK(t(TableId::OPU3).remove());
    }
    EXPECT_TRUE(frontend.shown.empty());
    EXPECT_TRUE(frontend.operDown);
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 0);
    EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", key), 0);
}

TEST_F(DataModuleTest, TheArchiveNeverTakesAPu2FromTheUserNorLetsHimDeleteOne) {
    addPack();
    const std::int64_t key = addDocument(TableId::APU2);
    ASSERT_OK(t(TableId::ADvig).append());
    ASSERT_OK(t(TableId::ADvig).post());
    ASSERT_OK(module->tables().showArchive());
    module->tables().setArchiveReadOnly(false);  // editing allowed

    EXPECT_TRUE(t(TableId::APU2).append().isRefused());
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].text, "\rНельзя добавить в пачку второй документ ПУ-2!\r");
    EXPECT_EQ(frontend.shown[0].caption, "Предупреждение");

    EXPECT_TRUE(t(TableId::APU2).remove().isRefused());
    EXPECT_EQ(frontend.shown.back().text, "\rВ архиве весь документ ПУ-2 можно удалить только вместе с пачкой!\r");
    EXPECT_EQ(frontend.shown.back().buttons, Buttons::Ok);
    EXPECT_EQ(t(TableId::APU2).recordCount(), 1);
    EXPECT_EQ(rowsOf(TableId::ADvig, "IPU2", key), 1);

    // The program itself may.
    const FlagScope internal = module->internalOperationScope();
    ASSERT_OK(t(TableId::APU2).append());
    ASSERT_OK(t(TableId::APU2).cancel());
}

TEST_F(DataModuleTest, APackIsCreatedOnlyWhileTheProgramAllowsIt) {
    Table& packs = t(TableId::APach);
    EXPECT_TRUE(packs.append().isRefused());
    EXPECT_EQ(packs.state(), State::Browse);
    EXPECT_FALSE(module->newRecordPending());
    EXPECT_TRUE(frontend.shown.empty());

    const std::int64_t key = addPack();
    EXPECT_EQ(packs.count({}, Scope::AllRows), 1);
    EXPECT_EQ(packs.value("IPACH"), Value::integer(key));
    EXPECT_EQ(packs.value("DCREATE"), Value::dateTime(clock));
    EXPECT_FALSE(module->packCreationAllowed());
}

TEST_F(DataModuleTest, AnArchivedPackTakesAtMostTwoHundredDocumentsWhateverTheFilterShows) {
    addPack();
    {
        const FlagScope internal = module->internalOperationScope();
        for (int i = 0; i < 199; ++i) addDocument(TableId::APU1, {{"CFZL", Value::text(i % 2 ? "A" : "B")}});
    }
    ASSERT_OK(module->tables().showArchive());
    module->tables().setArchiveReadOnly(false);
    ASSERT_OK(t(TableId::APU1).setFilter(whereEqual("CFZL", Value::text("A"))));
    ASSERT_OK(t(TableId::APU1).setFiltered(true));

    ASSERT_OK(t(TableId::APU1).append());  // the 200th
    ASSERT_OK(t(TableId::APU1).post());
    EXPECT_TRUE(t(TableId::APU1).append().isRefused());  // the 201st, though fewer are shown
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].text, kTooMany);

    // Another pack has room; a ПУ-3 pack has its own count.
    addPack("00002");
    ASSERT_OK(t(TableId::APU1).append());
    ASSERT_OK(t(TableId::APU1).cancel());
    ASSERT_OK(t(TableId::APU3).append());
    ASSERT_OK(t(TableId::APU3).cancel());
    EXPECT_EQ(frontend.shown.size(), 1u);
}

TEST_F(DataModuleTest, DeletingAnArchivedPackAsksOnceAndTakesItsDocumentsWithAllTheirRows) {
    const std::int64_t pack = addPack();
    std::vector<std::int64_t> individuals;
    for (int i = 0; i < 150; ++i) {
        individuals.push_back(addDocument(TableId::APU3, {{"CFZL", Value::text("N" + std::to_string(i))}}));
        if (i % 50 == 0) {
            ASSERT_OK(t(TableId::AStaj).append());
            ASSERT_OK(t(TableId::AStaj).post());
        }
    }
    const std::int64_t other = addPack("00002");
    const std::int64_t kept = addDocument(TableId::APU3);
    ASSERT_OK(module->tables().showArchive());
    ASSERT_TRUE(t(TableId::APach).locate(whereEqual("IPACH", Value::integer(pack))).found);
    frontend.shown.clear();

    ASSERT_OK(t(TableId::APach).remove());
    EXPECT_THAT(frontend.texts(), ElementsAre(kDelete, kDeleteAll));
    EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 1);
    EXPECT_EQ(t(TableId::APU3).count({}, Scope::AllRows), 1);
    EXPECT_EQ(t(TableId::AVznosy).count({}, Scope::AllRows), 12);
    EXPECT_EQ(rowsOf(TableId::AVznosy, "IPU3", kept), 12);
    EXPECT_EQ(t(TableId::AStaj).count({}, Scope::AllRows), 0);
    EXPECT_EQ(t(TableId::APach).value("IPACH"), Value::integer(other));
    // The archive is read-only again, as the archive view keeps it.
    EXPECT_TRUE(t(TableId::APU3).readOnly());
    EXPECT_TRUE(t(TableId::AVznosy).readOnly());
    EXPECT_FALSE(module->internalOperation());
}

}  // namespace
}  // namespace datamodule_test
