// Operational control without its window: each field checked as it is left
// through the same export and arguments as the document check gives it, the
// findings in boxes in list order at the record's position, the switch that
// calls nothing while it is up, the column dispatch by the current grid's
// cell, and the working-set tables that refuse to leave a record whose
// current cell has an error.
#include "checks_fixture.h"
#include "field_checks/field_check_table.h"
#include "field_checks/operational_control.h"

namespace checks_test {
namespace {

using ambrel::field_checks::CurrentCell;
using ambrel::field_checks::OperationalControl;
using ambrel::field_checks::fieldCheck;
using ambrel::tables::kDvig;
using ambrel::tables::kPU1;
using ambrel::tables::kPU2;
using ambrel::tables::kPU3;
using ambrel::tables::kStaj;
using ambrel::tables::kVznosy;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kRequired = "Ошибка:Реквизит  обязательно должен быть введен";
const std::string kBadCharacters = "Ошибка:Данное  содержит недопустимые символы";
const std::string kTooShort = "Ошибка:Данное  содержит слишком мало символов";
const std::string kOlderThan100 = "Предупреждение:Возраст застрахованного лица более 100 лет";

Value day(int year, int month, int d) { return Value::date(*ambrel::dataset::makeDate(year, month, d)); }

class FieldChecksTest : public ChecksTest {
protected:
    std::unique_ptr<OperationalControl> control;
    CurrentCell cell;

    void SetUp() override {
        ChecksTest::SetUp();
        control = std::make_unique<OperationalControl>(*module, *findings);
        control->setCurrentCell([this] { return cell; });
        frontend.operDown = true;
    }
    void TearDown() override {
        control.reset();
        ChecksTest::TearDown();
    }

    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const Message& m : frontend.shown) out.push_back(m.caption + " " + m.text);
        return out;
    }
    // The findings of the lists, each "position text", emptied.
    std::vector<std::string> takeListing() {
        std::vector<std::string> out = listing();
        findings->clearErrorLists();
        frontend.shown.clear();
        return out;
    }
};

TEST_F(FieldChecksTest, WhileTheButtonIsUpNothingIsCalledShownOrRefused) {
    frontend.operDown = false;
    addDocument(TableId::OPU1, pu1({{"CFZL", text("A")}}));
    addDocument(TableId::OPU1, pu1());
    ASSERT_OK(t(TableId::OPU1).first());
    control->guardWorkingSet();
    cell = {kPU1, 1};
    findings->setErrorFound(true);

    EXPECT_FALSE(control->checkField(kPU1, 1));
    EXPECT_FALSE(control->refuseColumnChange());
    EXPECT_OK(t(TableId::OPU1).next());
    EXPECT_EQ(control->libraryCalls(), 0);
    EXPECT_THAT(frontend.shown, IsEmpty());
    EXPECT_THAT(findings->list(), IsEmpty());
    EXPECT_FALSE(findings->errorFound());
}

TEST_F(FieldChecksTest, EachFindingIsShownInListOrderAndListedAtTheFieldOfTheCurrentRecord) {
    const auto key = addDocument(TableId::OPU1, pu1({{"CFZL", text("A")}}));
    EXPECT_TRUE(control->checkField(kPU1, 1));
    EXPECT_THAT(boxes(), ElementsAre("Ошибка " + kBadCharacters, "Ошибка " + kTooShort));
    EXPECT_EQ(frontend.shown[0].icon, Icon::Error);
    const std::string position = FindingPosition{key, 1, kPU1, -1}.text();
    EXPECT_THAT(listing(), ElementsAre(position + " " + kBadCharacters, position + " " + kTooShort));
    EXPECT_TRUE(findings->errorFound());
    EXPECT_EQ(control->libraryCalls(), 1);

    // Fields never left are never checked; the same field left again is.
    EXPECT_TRUE(control->checkField(kPU1, 1));
    EXPECT_EQ(frontend.shown.size(), 4u);
    EXPECT_EQ(control->libraryCalls(), 2);
}

TEST_F(FieldChecksTest, AWarningAloneShowsOneBoxAndHoldsNobody) {
    addDocument(TableId::OPU1, pu1({{"DRZL", day(1850, 1, 1)}}));
    findings->setErrorFound(true);
    EXPECT_FALSE(control->checkField(kPU1, 6));
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].caption, "Предупреждение");
    EXPECT_EQ(frontend.shown[0].icon, Icon::Information);
    EXPECT_EQ(frontend.shown[0].text, kOlderThan100);
    EXPECT_FALSE(findings->errorFound());

    // A field without a finding shows nothing and clears the flag.
    findings->setErrorFound(true);
    EXPECT_FALSE(control->checkField(kPU1, 1));
    EXPECT_EQ(frontend.shown.size(), 1u);
    EXPECT_FALSE(findings->errorFound());
}

TEST_F(FieldChecksTest, TheHomeAndWorkPhonesAreCheckedAtTheirOwnFields) {
    const auto key = addDocument(TableId::OPU1, pu1({{"CDTEL", text("12")}, {"CRTEL", text("1234567Z")}}));
    EXPECT_TRUE(control->checkField(kPU1, 19));
    EXPECT_TRUE(control->checkField(kPU1, 18));
    EXPECT_THAT(listing(), ElementsAre(FindingPosition{key, 19, kPU1, -1}.text() + " " + kTooShort,
                                       FindingPosition{key, 18, kPU1, -1}.text() + " " + kBadCharacters));
}

// A field left stands for a person with a personal number: the rules that
// ask for a field only of a person without one wait for the document check.
TEST_F(FieldChecksTest, WithoutAPersonalNumberTheSexIsDemandedByTheDocumentCheckOnly) {
    const auto key = addDocument(TableId::OPU1, pu1({{"CTIPF", text("Р")}, {"CPASLNOM", Value()}, {"CPZL", Value()}}));
    EXPECT_FALSE(control->checkField(kPU1, 4));
    EXPECT_THAT(frontend.shown, IsEmpty());
    ASSERT_OK(checks->checkRecord(RecordKind::PU1));
    EXPECT_THAT(listing(), testing::Contains(FindingPosition{key, 4, kPU1, -1}.text() + " " + kRequired));
}

// The one table of field checks against the document checks, which call
// the same exports for the same fields: on documents and rows full of wrong
// values, and on clean ones, each field left gives what the document check
// gives that field (the personal number is filled in, so that "1" in its
// place changes nothing).
TEST_F(FieldChecksTest, EveryFieldLeftGivesWhatTheDocumentCheckGivesThatField) {
    const Fields badPu1 = pu1({{"CTIPF", text("И")},     {"CFZL", text("A")},          {"CIZL", text("1")},
                               {"COZL", Value()},        {"CPZL", text("Z")},          {"CGRZL", text("7")},
                               {"DRZL", day(1850, 1, 1)}, {"CMRPUN", text("1")},       {"CMRRAY", text("1")},
                               {"CMROBL", text("$")},    {"CMRSTRAN", text("1")},      {"CPASSER", text("12")},
                               {"NPASNOM", text("!")},   {"DPASDVYD", day(2099, 1, 1)}, {"CPASNVYD", text("1")},
                               {"CPASLNOM", text("123")}, {"NPINDEX", text("ABC")},    {"CPADRES", Value()},
                               {"CRTEL", text("12")},    {"CDTEL", text("1")},         {"DDOC", day(2099, 1, 1)},
                               {"CSSSNZL", text("1")},   {"CSSSFZL", text("1")},       {"CSSSIZL", Value()},
                               {"CSSSOZL", text("Z")},   {"DSSSRZL", day(1850, 1, 1)}});
    const Fields badPu2 = pu2({{"CTIPF", text("Q")}, {"CTELNAN", text("1")}, {"DDOC", day(2099, 1, 1)},
                               {"PERIOD", text("5")}, {"GOD", text("19")}});
    const Fields badMovement = movement({{"CFZL", text("1")},
                                         {"CIZL", Value()},
                                         {"COZL", text("?")},
                                         {"CNZL", text("123")},
                                         {"DPRI", day(1990, 1, 1)},
                                         {"NKVDP", text("77")},
                                         {"DUVOL", day(1980, 1, 1)},
                                         {"NKPU", text("9")}});
    const Fields badPu3 = pu3({{"CTIPF", text("Q")}, {"CNZL", text("12")},   {"CFZL", Value()},
                               {"CIZL", text("1")},  {"COZL", text("?")},    {"CKKZL", text("09")},
                               {"CNDOG", Value()},   {"DDOG", day(2099, 1, 1)}, {"DDOC", Value()},
                               {"PERIOD", text("1234")}, {"GOD", text("1999")}});
    const Fields badService = service({{"DNPRAB", day(1990, 1, 1)},
                                       {"DNKRAB", day(1980, 1, 1)},
                                       {"KOKPD", text("?")},
                                       {"KVD", text("НЕТ")},
                                       {"POKAZ", text("1")},
                                       {"RDN", text("99")}});

    struct Record {
        int form;
        RecordKind kind;
        int fields;
    };
    const Record records[] = {
        {kPU1, RecordKind::PU1, 26},         {kPU2, RecordKind::PU2, 7},      {kDvig, RecordKind::Movement, 9},
        {kPU3, RecordKind::PU3, 13},         {kStaj, RecordKind::Service, 6}, {kVznosy, RecordKind::Months, 4},
    };
    const auto compare = [&](const char* what, bool wrong) {
        SCOPED_TRACE(what);
        for (const Record& r : records) {
            SCOPED_TRACE(r.form);
            ASSERT_OK(checks->checkRecord(r.kind));
            const std::vector<std::string> documentCheck = takeListing();
            EXPECT_EQ(documentCheck.empty(), !wrong);
            std::vector<std::string> fieldExits;
            for (int k = 0; k < r.fields; ++k) {
                control->checkField(r.form, k);
                for (const std::string& line : takeListing()) fieldExits.push_back(line);
            }
            EXPECT_EQ(fieldExits, documentCheck);
        }
    };

    addDocument(TableId::OPU1, badPu1);
    addDocument(TableId::OPU2, badPu2);
    addRow(View::Dvig, badMovement);
    addDocument(TableId::OPU3, badPu3);
    addRow(View::Staj, badService);
    setMonth(4, 1500, -5, 0);
    ASSERT_OK(t(TableId::OVznosy).locate(whereEqual("MONTH", Value::integer(4))).status);
    compare("wrong values", true);
    EXPECT_GT(control->libraryCalls(), 50);

    addDocument(TableId::OPU1, pu1());
    addDocument(TableId::OPU2, pu2());
    addRow(View::Dvig, movement());
    addDocument(TableId::OPU3, pu3());
    addRow(View::Staj, service());
    setMonth(5, 1500, 0, 150);
    ASSERT_OK(t(TableId::OVznosy).locate(whereEqual("MONTH", Value::integer(5))).status);
    compare("clean values", false);
}

TEST_F(FieldChecksTest, FieldsWithoutACheckAndRecordsThatAreNotThereCallNothing) {
    addDocument(TableId::OPU2, pu2());
    for (const auto& [form, k] : std::vector<std::pair<int, int>>{
             {kPU2, 1}, {kPU2, 2}, {kPU3, 8}, {kPU3, 9}, {kDvig, 7}, {kPU1, 26}, {kPU1, -1}, {0, 0}, {5, 1}})
        EXPECT_EQ(fieldCheck(form, k), nullptr) << form << ":" << k;
    EXPECT_FALSE(control->checkField(kPU2, 1));
    EXPECT_FALSE(control->checkField(kPU1, 1));  // no questionnaire at all
    EXPECT_EQ(control->libraryCalls(), 0);
}

TEST_F(FieldChecksTest, InTheArchiveTheArchivedRecordIsChecked) {
    addPack();
    Table& archived = t(TableId::APU1);
    ASSERT_OK(archived.append());
    for (const auto& [column, value] : pu1({{"CIZL", Value()}})) ASSERT_OK(archived.setValue(column, value));
    ASSERT_OK(archived.post());
    const auto key = archived.value("IPU").asInteger();
    addDocument(TableId::OPU1, pu1());
    ASSERT_OK(module->tables().showArchive());
    EXPECT_TRUE(control->checkField(kPU1, 2));
    EXPECT_THAT(listing(), ElementsAre(FindingPosition{key, 2, kPU1, -1}.text() + " " + kRequired));
}

TEST_F(FieldChecksTest, AColumnChangeIsJudgedByTheCurrentCellOfTheCurrentGrid) {
    const auto questionnaire = addDocument(TableId::OPU1, pu1({{"CFZL", text("A")}}));
    const auto hiring = addDocument(TableId::OPU2, pu2());
    const auto row = addRow(View::Dvig, movement({{"NKVDP", Value()}}));

    cell = {kPU1, 1};
    EXPECT_TRUE(control->refuseColumnChange());
    cell = {kPU1, 2};
    EXPECT_FALSE(control->refuseColumnChange());
    cell = {kDvig, 5};
    EXPECT_TRUE(control->refuseColumnChange());
    const std::string surname = FindingPosition{questionnaire, 1, kPU1, -1}.text() + " ";
    EXPECT_THAT(takeListing(), ElementsAre(surname + kBadCharacters, surname + kTooShort,
                                           FindingPosition{row, 5, kDvig, hiring}.text() + " " + kRequired));

    // The archive's packs (no record kind), the month name (no logical
    // field) and a hidden period date check nothing.
    const int calls = control->libraryCalls();
    for (const CurrentCell nowhere : {CurrentCell{0, 1}, CurrentCell{kVznosy, -1}, CurrentCell{kPU2, 2}}) {
        cell = nowhere;
        EXPECT_FALSE(control->refuseColumnChange()) << nowhere.recordKind;
    }
    EXPECT_EQ(control->libraryCalls(), calls);
}

class RecordBlockTest : public FieldChecksTest {
protected:
    void SetUp() override {
        FieldChecksTest::SetUp();
        control->guardWorkingSet();
    }
};

TEST_F(RecordBlockTest, ARecordWhoseCurrentCellHasAnErrorIsNotLeft) {
    Table& questionnaires = t(TableId::OPU1);
    addDocument(TableId::OPU2, pu2());
    addDocument(TableId::OPU2, pu2({{"CTIPF", text("К")}}));
    const auto wrong = addDocument(TableId::OPU1, pu1({{"CFZL", text("A")}}));
    addDocument(TableId::OPU1, pu1({{"CFZL", text("БОРИСОВ")}, {"CIZL", text("БОРИС")}}));
    ASSERT_OK(questionnaires.locate(whereEqual("IPU", Value::integer(wrong))).status);
    cell = {kPU1, 1};

    EXPECT_TRUE(questionnaires.next().isRefused());
    EXPECT_EQ(questionnaires.value("IPU").asInteger(), wrong);
    EXPECT_EQ(frontend.shown.size(), 2u);  // the findings' boxes, nothing more
    EXPECT_TRUE(questionnaires.insert().isRefused());
    EXPECT_TRUE(t(TableId::OPU2).first().isRefused());  // judged by the current grid's cell too

    // Another column of the same record, or the switch up, lets it go.
    cell = {kPU1, 2};
    EXPECT_OK(questionnaires.next());
    ASSERT_OK(questionnaires.prior());
    cell = {kPU1, 1};
    frontend.operDown = false;
    EXPECT_OK(questionnaires.next());
    frontend.operDown = true;
    ASSERT_OK(questionnaires.prior());  // the second one has no error

    // The program's own moves report and refuse nothing, and ask the
    // library nothing.
    {
        const auto internal = module->internalOperationScope();
        frontend.shown.clear();
        const int calls = control->libraryCalls();
        ASSERT_OK(questionnaires.first());
        EXPECT_OK(questionnaires.next());
        EXPECT_THAT(frontend.shown, IsEmpty());
        EXPECT_EQ(control->libraryCalls(), calls);
    }
}

TEST_F(RecordBlockTest, ANewRecordCanAlwaysBeLeftAndTheArchiveIsNeverHeld) {
    Table& questionnaires = t(TableId::OPU1);
    addDocument(TableId::OPU1, pu1());
    cell = {kPU1, 1};

    // Cancelled untouched, and posted with a wrong surname on the way out.
    ASSERT_OK(questionnaires.insert());
    EXPECT_OK(questionnaires.last());
    ASSERT_OK(questionnaires.append());
    ASSERT_OK(questionnaires.setValue("CFZL", text("A")));
    EXPECT_OK(questionnaires.last());
    EXPECT_EQ(questionnaires.recordCount(), 2);
    EXPECT_THAT(frontend.shown, IsEmpty());

    // Once it is stored it holds the user like any other.
    ASSERT_OK(questionnaires.locate(whereEqual("CFZL", Value::text("A"))).status);
    EXPECT_TRUE(questionnaires.last().isRefused());

    Table& archived = t(TableId::APU1);
    addPack();
    for (int i = 0; i < 2; ++i) {
        ASSERT_OK(archived.append());
        ASSERT_OK(archived.setValue("CFZL", text("A")));
        ASSERT_OK(archived.post());
    }
    ASSERT_OK(module->tables().showArchive());
    frontend.shown.clear();
    EXPECT_OK(archived.first());
}

// The rows of a ПУ-2 follow their document without asking; a move of the
// document is judged by the current grid's cell alone.
TEST_F(RecordBlockTest, TheRowsFollowTheNewDocumentWhateverTheirCurrentCellHolds) {
    Table& hirings = t(TableId::OPU2);
    Table& rows = t(TableId::ODvig);
    const auto first = addDocument(TableId::OPU2, pu2());
    addRow(View::Dvig, movement({{"CFZL", text("1")}}));
    const auto second = addDocument(TableId::OPU2, pu2({{"CTIPF", text("К")}}));
    addRow(View::Dvig, movement({{"CFZL", text("СИДОРОВ")}}));
    ASSERT_OK(hirings.locate(whereEqual("IPU", Value::integer(first))).status);
    ASSERT_EQ(rows.text("CFZL"), "1");

    cell = {kPU2, 3};
    EXPECT_OK(hirings.next());
    EXPECT_EQ(hirings.value("IPU").asInteger(), second);
    EXPECT_EQ(rows.text("CFZL"), codec::fromUtf8("СИДОРОВ"));
    EXPECT_THAT(frontend.shown, IsEmpty());

    ASSERT_OK(hirings.prior());
    cell = {kDvig, 0};
    EXPECT_TRUE(hirings.next().isRefused());
    EXPECT_EQ(hirings.value("IPU").asInteger(), first);
    EXPECT_EQ(rows.text("CFZL"), "1");
}

}  // namespace
}  // namespace checks_test
