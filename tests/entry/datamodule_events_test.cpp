// Record events of the data module: defaults and stamps, the month rows of
// a new ПУ-3, the month filter by period, status panels and the save
// question.
#include <gmock/gmock.h>

#include <sqlite3.h>

#include "data_module/month_periods.h"
#include "datamodule_fixture.h"

namespace datamodule_test {
namespace {

using namespace codec::literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST_F(DataModuleTest, ANewPu3GetsItsTwelveMonthRowsOnItsFirstPostAndNoMoreLater) {
    const std::int64_t key = addDocument(TableId::OPU3, {{"CFZL", text("ИВАНОВ")}});
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    Table& months = t(TableId::OVznosy);
    EXPECT_TRUE(months.shownRow(0).value("VYPLAT").isNull());
    EXPECT_EQ(months.shownRow(0).text("MON"), "Январь"_w);
    EXPECT_FALSE(module->newRecordPending());
    EXPECT_FALSE(module->internalOperation());

    ASSERT_OK(t(TableId::OPU3).edit());
    ASSERT_OK(t(TableId::OPU3).setValue("CIZL", text("ИВАН")));
    ASSERT_OK(t(TableId::OPU3).post());
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);

    // The rows are in the file, not only in memory.
    module.reset();
    open();
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
}

TEST_F(DataModuleTest, APu3CreatedByTheProgramGetsItsMonthRowsTooAndAnArchivedOneInTheArchive) {
    std::int64_t key = 0;
    {
        const FlagScope internal = module->internalOperationScope();
        key = addDocument(TableId::OPU3);
    }
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);

    addPack();
    const std::int64_t archived = addDocument(TableId::APU3);
    EXPECT_EQ(rowsOf(TableId::AVznosy, "IPU3", archived), 12);
    EXPECT_EQ(t(TableId::OVznosy).count({}, Scope::AllRows), 12);
}

// A month row that cannot be written says why in its own words (never that
// its month repeats) and leaves no row in edit; the user's change of an
// amount stays in hand.
TEST_F(DataModuleTest, AMonthRowThatCannotBeWrittenKeepsItsOwnWords) {
    const std::string file = (dir / "OPER" / "TableOVznosy.cds").string();
    const struct {
        void (*fault)(bool);
        std::string said;
        int code;
    } cases[] = {
        {faulty_vfs::failWrites, "Ошибка записи в файл таблицы «" + file + "».", SQLITE_IOERR_WRITE},
        {faulty_vfs::diskFull, "На диске нет места для файла таблицы «" + file + "».", SQLITE_FULL},
    };
    Table& months = t(TableId::OVznosy);
    const auto guard = months.events().beforeInsert;
    for (const auto& c : cases) {
        const std::string failed = c.said + " Изменение не сохранено. Подробности: код ошибки SQLite " + std::to_string(c.code) + ".";
        Table& doc = t(TableId::OPU3);
        ASSERT_OK(doc.append());
        // The document's own write succeeds; the month rows' writes fail.
        months.events().beforeInsert = [&](Table& table) {
            c.fault(true);
            return guard(table);
        };
        const Status given = doc.post();
        c.fault(false);
        months.events().beforeInsert = guard;
        EXPECT_EQ(given.message(), "Не удалось добавить запись. " + failed);
        EXPECT_EQ(months.state(), State::Browse);

        const std::int64_t key = addDocument(TableId::OPU3);
        ASSERT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
        ASSERT_OK(months.edit());
        ASSERT_OK(months.setValue("VYPLAT", Value::integer(300)));
        c.fault(true);
        const Status changed = months.post();
        c.fault(false);
        EXPECT_EQ(changed.message(), "Не удалось изменить запись. " + failed);
        EXPECT_EQ(months.state(), State::Edit);
        ASSERT_OK(months.cancel());
    }
}

// In a file that keeps each month of a document once, a month row whose
// month its document already has is the duplicate the message names.
TEST_F(DataModuleTest, AMonthThatRepeatsIsADuplicateMonth) {
    module.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "OPER" / "TableOVznosy.cds").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE UNIQUE INDEX month_once ON rows (IPU3, MONTH)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    open();
    const std::int64_t key = addDocument(TableId::OPU3);
    Table& months = t(TableId::OVznosy);
    Status s;
    {
        const FlagScope internal = module->internalOperationScope();
        ASSERT_OK(months.append());
        ASSERT_OK(months.setValue("MONTH", Value::integer(5)));
        s = months.post();
    }
    EXPECT_TRUE(s.isFailed());
    EXPECT_EQ(s.message(), "Дубль номера месяца!");
    EXPECT_EQ(months.state(), State::Insert);
    ASSERT_OK(months.cancel());
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key), 12);
}

TEST_F(DataModuleTest, NewRecordsTakeTheirDefaultsFromThePayerAndTheClock) {
    payer({{"CMRPUN", text("МИНСК")}, {"CMROBL", text("МИНСКАЯ")}, {"CPASNVYD", text("РОВД")}, {"NPINDEX", text("220000")},
           {"CPADRES", text("УЛ. ЛЕНИНА, 1")}, {"TELOK", text("2223344")}, {"NKVDP", text("01")},
           {"DPRI", Value::date(*makeDate(2003, 1, 10))}});

    Table& pu1 = t(TableId::OPU1);
    ASSERT_OK(pu1.append());
    EXPECT_EQ(pu1.value("DCREATE"), Value::dateTime(clock));
    EXPECT_EQ(pu1.value("DDOC"), Value::date(*makeDate(2003, 3, 15)));
    EXPECT_EQ(pu1.text("CTIPF"), "Р"_w);
    EXPECT_EQ(pu1.text("CMRPUN"), "МИНСК"_w);
    EXPECT_EQ(pu1.text("CMROBL"), "МИНСКАЯ"_w);
    EXPECT_EQ(pu1.text("CPASNVYD"), "РОВД"_w);
    EXPECT_EQ(pu1.text("NPINDEX"), "220000");
    EXPECT_EQ(pu1.text("CPADRES"), "УЛ. ЛЕНИНА, 1"_w);
    EXPECT_EQ(pu1.text("CRTEL"), "2223344");
    EXPECT_TRUE(pu1.isNull(pu1.columnIndex("CPASLNOM")));
    EXPECT_TRUE(module->newRecordPending());
    EXPECT_FALSE(pu1.modified());
    ASSERT_OK(pu1.cancel());
    EXPECT_FALSE(module->newRecordPending());

    Table& pu2 = t(TableId::OPU2);
    ASSERT_OK(pu2.append());
    EXPECT_EQ(pu2.text("CTIPF"), "К"_w);  // the second entry until another type is chosen
    EXPECT_EQ(pu2.text("CTELNAN"), "2223344");
    EXPECT_EQ(pu2.text("PERIOD"), "1");
    EXPECT_EQ(pu2.text("GOD"), "2003");
    ASSERT_OK(pu2.post());

    Table& dvig = t(TableId::ODvig);
    ASSERT_OK(dvig.append());
    EXPECT_EQ(dvig.value("DPRI"), Value::date(*makeDate(2003, 1, 10)));
    EXPECT_EQ(dvig.text("NKVDP"), "01");
    EXPECT_TRUE(dvig.isNull(dvig.columnIndex("DDOC")) || dvig.columnIndex("DDOC") < 0);
    ASSERT_OK(dvig.cancel());

    Table& pu3 = t(TableId::OPU3);
    ASSERT_OK(pu3.append());
    EXPECT_EQ(pu3.text("CTIPF"), "И"_w);
    EXPECT_EQ(pu3.text("PERIOD"), "");
    EXPECT_EQ(pu3.text("GOD"), "");
    EXPECT_EQ(pu3.value("DDOC"), Value::date(*makeDate(2003, 3, 15)));
    ASSERT_OK(pu3.cancel());
}

TEST_F(DataModuleTest, TheQuarterOfANewPu2FollowsTheMonth) {
    for (const auto& [month, quarter] : std::vector<std::pair<int, const char*>>{
             {1, "1"}, {3, "1"}, {4, "2"}, {6, "2"}, {7, "3"}, {9, "3"}, {10, "4"}, {12, "4"}}) {
        clock = at(2004, month, 28);
        ASSERT_OK(t(TableId::OPU2).append());
        EXPECT_EQ(t(TableId::OPU2).text("PERIOD"), quarter) << "month " << month;
        EXPECT_EQ(t(TableId::OPU2).text("GOD"), "2004");
        ASSERT_OK(t(TableId::OPU2).cancel());
    }
}

TEST_F(DataModuleTest, InTheNoPersonalNumberModeANewPu1GetsTheRefusedNumber) {
    module.reset();
    open(true);
    ASSERT_OK(t(TableId::OPU1).append());
    EXPECT_EQ(t(TableId::OPU1).text("CPASLNOM"), "00000000000000");
}

TEST_F(DataModuleTest, TheProgramsOwnRecordsGetOnlyTheCreationStamp) {
    payer({{"TELOK", text("2223344")}});
    const FlagScope internal = module->internalOperationScope();
    Table& pu2 = t(TableId::OPU2);
    ASSERT_OK(pu2.append());
    EXPECT_EQ(pu2.value("DCREATE"), Value::dateTime(clock));
    for (const char* column : {"DDOC", "CTIPF", "CTELNAN", "PERIOD", "GOD"}) EXPECT_TRUE(pu2.isNull(pu2.columnIndex(column))) << column;
    ASSERT_OK(pu2.post());
    clock = at(2003, 4, 1);
    ASSERT_OK(pu2.edit());
    EXPECT_TRUE(pu2.isNull(pu2.columnIndex("DEDIT")));
}

TEST_F(DataModuleTest, AnEditIsStampedWhenItBegins) {
    addDocument(TableId::OPU1);
    clock = at(2003, 4, 2, 9, 30);
    ASSERT_OK(t(TableId::OPU1).edit());
    EXPECT_EQ(t(TableId::OPU1).value("DEDIT"), Value::dateTime(clock));
    ASSERT_OK(t(TableId::OPU1).post());
    EXPECT_EQ(frontend.status[3], "Записей: 1");
    addDocument(TableId::OPU1, {{"CFZL", text("ЯКОВЛЕВ")}});
    EXPECT_EQ(frontend.status[3], "Записей: 2");
    ASSERT_OK(t(TableId::OPU1).first());
    EXPECT_EQ(frontend.status[1], "15/03/2003 10:00:00");
    EXPECT_EQ(frontend.status[2], "02/04/2003 09:30:00");
}

TEST_F(DataModuleTest, ARegistrationLosesTheIssuedCertificateWhenPosted) {
    Table& pu1 = t(TableId::OPU1);
    ASSERT_OK(pu1.append());
    ASSERT_OK(pu1.setValue("CTIPF", text("Р")));
    ASSERT_OK(pu1.setValue("CSSSNZL", Value::text("3123456A001PB1")));
    ASSERT_OK(pu1.setValue("CSSSFZL", text("ПЕТРОВ")));
    ASSERT_OK(pu1.setValue("DSSSRZL", Value::date(*makeDate(1970, 1, 1))));
    ASSERT_OK(pu1.post());
    for (const char* column : {"CSSSNZL", "CSSSFZL", "CSSSIZL", "CSSSOZL", "DSSSRZL"})
        EXPECT_TRUE(pu1.isNull(pu1.columnIndex(column))) << column;

    ASSERT_OK(pu1.edit());
    ASSERT_OK(pu1.setValue("CTIPF", text("И")));
    ASSERT_OK(pu1.setValue("CSSSFZL", text("ПЕТРОВ")));
    ASSERT_OK(pu1.post());
    EXPECT_EQ(pu1.text("CSSSFZL"), "ПЕТРОВ"_w);
}

TEST(MonthPeriods, EachQuartersCodeCoversItsMonthsAndAnythingElseTheYear) {
    const std::vector<std::tuple<std::string, int, int>> cases = {
        {"1", 1, 3},      {"2", 4, 6},     {"3", 7, 9},    {"4", 10, 12},  {"12", 1, 6},  {"23", 4, 9},  {"34", 7, 12},
        {"123", 1, 9},    {"234", 4, 12},  {"1234", 1, 12}, {"", 1, 12},   {"13", 1, 12}, {"5", 1, 12},  {"124", 1, 12},
        {"41", 1, 12},
        // Blanks around a code are no part of it; blanks inside one are.
        {"1 ", 1, 3},     {" 2 ", 4, 6},   {"  234", 4, 12}, {"   ", 1, 12}, {"1 2", 1, 12}, {" 1 3 ", 1, 12},
    };
    for (const auto& [period, first, last] : cases) {
        EXPECT_EQ(periodMonthBound(period, false), first) << period;
        EXPECT_EQ(periodMonthBound(period, true), last) << period;
    }
}

TEST_F(DataModuleTest, TheMonthRowsShownFollowThePeriodOfTheCurrentPu3) {
    const std::int64_t first = addDocument(TableId::OPU3, {{"PERIOD", Value::text("234")}});
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(4, 5, 6, 7, 8, 9, 10, 11, 12));
    const std::int64_t second = addDocument(TableId::OPU3, {{"PERIOD", Value::text("13")}});
    EXPECT_EQ(shownMonths(TableId::OVznosy).size(), 12u);
    (void)second;

    // Scrolling to a ПУ-3 shows its months; typing a period refilters.
    ASSERT_TRUE(t(TableId::OPU3).locate(whereEqual("IPU", Value::integer(first))).found);
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(4, 5, 6, 7, 8, 9, 10, 11, 12));
    ASSERT_OK(t(TableId::OPU3).edit());
    ASSERT_OK(t(TableId::OPU3).setText("PERIOD", "12 - I Полугодие"_w));
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(1, 2, 3, 4, 5, 6));
    ASSERT_OK(t(TableId::OPU3).setText("PERIOD", "3"));
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(7, 8, 9));
    ASSERT_OK(t(TableId::OPU3).post());
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(7, 8, 9));

    // A ПУ-2's period leaves the months alone.
    addDocument(TableId::OPU2);
    ASSERT_OK(t(TableId::OPU2).edit());
    ASSERT_OK(t(TableId::OPU2).setText("PERIOD", "1"));
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(7, 8, 9));
}

// A period stored with its blanks, as an import keeps it, still shows the
// months of its quarters.
TEST_F(DataModuleTest, APeriodStoredWithBlanksShowsTheMonthsOfItsQuarters) {
    const std::int64_t first = addDocument(TableId::OPU3, {{"PERIOD", Value::text(" 2 ")}});
    ASSERT_EQ(t(TableId::OPU3).text("PERIOD").front(), ' ');
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(4, 5, 6));
    addDocument(TableId::OPU3, {{"PERIOD", Value::text("1")}});
    ASSERT_TRUE(t(TableId::OPU3).locate(whereEqual("IPU", Value::integer(first))).found);
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(4, 5, 6));
}

TEST_F(DataModuleTest, TheArchivesMonthsFollowTheArchivedPu3OnlyWhileTheArchiveIsShown) {
    addDocument(TableId::OPU3, {{"PERIOD", Value::text("1")}});
    addPack();
    addDocument(TableId::APU3, {{"PERIOD", Value::text("4")}});
    // Moving the archive's ПУ-3 in the working-set view leaves the working months as they are.
    ASSERT_OK(t(TableId::APU3).first());
    EXPECT_THAT(shownMonths(TableId::OVznosy), ElementsAre(1, 2, 3));

    ASSERT_OK(module->tables().showArchive());
    ASSERT_OK(module->filterMonthsByPeriod(t(TableId::APU3).text("PERIOD")));
    EXPECT_THAT(shownMonths(TableId::AVznosy), ElementsAre(10, 11, 12));
}

TEST_F(DataModuleTest, NothingPendingNeedsNoQuestion) {
    addDocument(TableId::OPU1);
    EXPECT_EQ(module->askSaveChanges(), Answer::No);
    EXPECT_TRUE(frontend.shown.empty());
}

TEST_F(DataModuleTest, ANewEmptyRecordAsksTheSaveQuestionAndYesPostsIt) {
    ASSERT_OK(t(TableId::OPU1).append());
    EXPECT_TRUE(module->anyTableInserting());
    EXPECT_EQ(module->askSaveChanges(), Answer::Yes);
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].text, "Сохранить изменения?");
    EXPECT_EQ(frontend.shown[0].caption, "Вопрос");
    EXPECT_EQ(frontend.shown[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(t(TableId::OPU1).state(), State::Browse);
    EXPECT_EQ(t(TableId::OPU1).recordCount(), 1);
}

TEST_F(DataModuleTest, NoCancelsEveryPendingChangeAndCancelKeepsThem) {
    addDocument(TableId::OPU2, {{"CTELNAN", Value::text("111")}});
    addDocument(TableId::ODvig, {{"CFZL", text("ИВАНОВ")}});
    ASSERT_OK(t(TableId::OPU2).edit());
    ASSERT_OK(t(TableId::OPU2).setValue("CTELNAN", Value::text("222")));
    ASSERT_OK(t(TableId::ODvig).edit());
    ASSERT_OK(t(TableId::ODvig).setValue("CFZL", text("ПЕТРОВ")));
    payer({});
    ASSERT_OK(t(TableId::OSV).edit());
    ASSERT_OK(t(TableId::OSV).setValue("TELB", Value::text("333")));

    frontend.answers = {Answer::Cancel};
    EXPECT_EQ(module->askSaveChanges(), Answer::Cancel);
    EXPECT_EQ(t(TableId::ODvig).state(), State::Edit);
    EXPECT_EQ(t(TableId::OPU2).state(), State::Edit);

    frontend.answers = {Answer::No};
    EXPECT_EQ(module->askSaveChanges(), Answer::No);
    EXPECT_EQ(t(TableId::OPU2).text("CTELNAN"), "111");
    EXPECT_EQ(t(TableId::ODvig).text("CFZL"), "ИВАНОВ"_w);  // not posted on the way
    EXPECT_TRUE(t(TableId::OSV).isNull(t(TableId::OSV).columnIndex("TELB")));
    EXPECT_FALSE(module->pendingChanges());
}

TEST_F(DataModuleTest, APostThatFailsOnYesIsReportedAndAnswersCancel) {
    ASSERT_OK(t(TableId::OPU1).append());
    ASSERT_OK(t(TableId::OPU1).setValue("CFZL", text("ИВАНОВ")));
    faulty_vfs::failWrites(true);
    const Answer answer = module->askSaveChanges();
    faulty_vfs::failWrites(false);
    EXPECT_EQ(answer, Answer::Cancel);
    ASSERT_EQ(frontend.shown.size(), 2u);
    EXPECT_EQ(frontend.shown[1].caption, "Ошибка");
    EXPECT_EQ(t(TableId::OPU1).state(), State::Insert);
    EXPECT_EQ(t(TableId::OPU1).text("CFZL"), "ИВАНОВ"_w);
}

TEST_F(DataModuleTest, FlagScopesGiveTheFlagBackHoweverTheyEnd) {
    try {
        const FlagScope outer = module->internalOperationScope();
        {
            const FlagScope inner = module->internalOperationScope();
        }
        EXPECT_TRUE(module->internalOperation());
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(module->internalOperation());
}

}  // namespace
}  // namespace datamodule_test

