// The finding lists: reporting the library's error lists and the program's
// own codes, counting, the boxes of field-exit checks and the silence of
// record checks, the summary, the marks of cells, the check buffer and
// putting a view on a document.
#include <gmock/gmock.h>

#include "checks/check_buffer.h"
#include "checks/finding_lists.h"
#include "checks/locate.h"
#include "datamodule_fixture.h"
#include "nortak.h"

namespace checks_test {
namespace {

using namespace datamodule_test;
using namespace ambrel::checks;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fixture that builds the finding lists over the base fixture's data module; `frontend.shown`
// collects every message box that `Findings` shows, so tests can check what reached the user.
class FindingsTest : public DataModuleTest {
protected:
    // Built from `*module` in SetUp, so TearDown destroys it before the base fixture releases the
    // module.
    std::unique_ptr<Findings> findings;

    void SetUp() override {
        DataModuleTest::SetUp();
        findings = std::make_unique<Findings>(*module);
    }
    void TearDown() override {
        findings.reset();
        DataModuleTest::TearDown();
    }

    // Texts of the findings, in the order they were listed.
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (const Finding& f : findings->list()) out.push_back(f.text);
        return out;
    }
    // Each finding's position as text, for example "57:15<1>-1" for `setPosition({57, 15, 1,
    // -1})`, or an empty string for a finding listed without a position.
    std::vector<std::string> positions() const {
        std::vector<std::string> out;
        for (const Finding& f : findings->list()) out.push_back(f.position ? f.position->text() : "");
        return out;
    }
};

// Compared character for character with what `Findings` lists, doubled spaces included.
const std::string kRequired = "Ошибка:Реквизит  обязательно должен быть введен";
const std::string kRecommended = "Предупреждение:Реквизит  рекомендуется к заполнению";
const std::string kBadDate = "Ошибка:Неверная дата ";

// The position is set before the report, and each of the three four-character codes in the result
// becomes its own finding at that position. Here they come out as required, recommended and bad
// date, in that order. Two count as errors and one as a warning. Each is shown in its own box:
// errors with the "Ошибка" caption and the error icon, warnings with "Предупреждение" and the
// information icon.
TEST_F(FindingsTest, AFieldExitCheckShowsEachFindingInABoxInListOrderAndListsItAtItsPosition) {
    findings->setPosition({57, 15, 1, -1});
    findings->reportCheckResult("103800391057");

    EXPECT_THAT(listed(), ElementsAre(kRequired, kRecommended, kBadDate));
    EXPECT_THAT(positions(), ElementsAre("57:15<1>-1", "57:15<1>-1", "57:15<1>-1"));
    EXPECT_EQ(findings->errorCount(), 2);
    EXPECT_EQ(findings->warningCount(), 1);
    EXPECT_TRUE(findings->errorFound());
    ASSERT_EQ(frontend.shown.size(), 3u);
    EXPECT_EQ(frontend.shown[0].text, kRequired);
    EXPECT_EQ(frontend.shown[0].caption, "Ошибка");
    EXPECT_EQ(frontend.shown[0].icon, Icon::Error);
    EXPECT_EQ(frontend.shown[1].caption, "Предупреждение");
    EXPECT_EQ(frontend.shown[1].icon, Icon::Information);
    EXPECT_EQ(frontend.shown[2].text, kBadDate);
}

// Outside a record check the flag describes only the latest report. "1038" sets it, and the empty
// result clears it without listing anything. The warning "0039" leaves it clear. The counts still
// grow over all three reports, ending at one error and one warning.
TEST_F(FindingsTest, OutsideARecordCheckEachReportDescribesItsOwnFieldOnly) {
    findings->reportCheckResult("1038");
    ASSERT_TRUE(findings->errorFound());
    findings->reportCheckResult("");
    EXPECT_FALSE(findings->errorFound());
    EXPECT_EQ(findings->list().size(), 1u);
    findings->reportCheckResult("0039");
    EXPECT_FALSE(findings->errorFound());
    EXPECT_EQ(findings->errorCount(), 1);
    EXPECT_EQ(findings->warningCount(), 1);
}

// While the scope from `recordCheck` lives, the flag starts clear, boxes are suppressed and check
// mode is on. The flag then gathers errors over several field reports instead of following the
// last one, so the empty third report does not clear it. When the scope ends, message showing and
// check mode come back but the gathered flag stays. Two findings are listed, because the empty
// report adds none.
TEST_F(FindingsTest, ARecordCheckShowsNothingAndCollectsErrorsOverItsFields) {
    findings->setErrorFound(true);
    {
        const auto check = findings->recordCheck();
        EXPECT_FALSE(findings->errorFound());
        EXPECT_FALSE(findings->showMessages());
        EXPECT_TRUE(findings->checkMode());
        findings->reportCheckResult("1038");
        findings->reportCheckResult("0039");
        findings->reportCheckResult("");
        EXPECT_TRUE(findings->errorFound());
    }
    EXPECT_TRUE(findings->errorFound());
    EXPECT_TRUE(findings->showMessages());
    EXPECT_FALSE(findings->checkMode());
    EXPECT_TRUE(frontend.shown.empty());
    EXPECT_EQ(findings->list().size(), 2u);

    // Warnings alone leave the flag clear.
    {
        // Two warning codes in one result, inside a fresh scope that starts with the flag clear.
        const auto check = findings->recordCheck();
        findings->reportCheckResult("00390039");
    }
    EXPECT_FALSE(findings->errorFound());
}

// The scope's destructor gives the flags back during unwinding too, so a check that throws does
// not leave boxes suppressed or check mode on.
TEST_F(FindingsTest, ARecordCheckEndedByAnExceptionGivesTheFlagsBack) {
    try {
        const auto check = findings->recordCheck();
        throw std::runtime_error("refused");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(findings->showMessages());
    EXPECT_FALSE(findings->checkMode());
}

// While the module's internal-operation scope is held, reports neither list, count nor show
// anything. The error flag is still cleared from true to false, so a stale error cannot survive
// the program's own data changes.
TEST_F(FindingsTest, WhileTheProgramChangesDataNothingIsReportedButTheFlagStillClears) {
    findings->setErrorFound(true);
    const FlagScope internal = module->internalOperationScope();
    findings->reportCheckResult("10381057");
    findings->reportNumberOwner("ИВАНОВ");
    EXPECT_TRUE(findings->list().empty());
    EXPECT_EQ(findings->errorCount(), 0);
    EXPECT_FALSE(findings->errorFound());
    EXPECT_TRUE(frontend.shown.empty());
}

// The owner's names go in through `codec::fromUtf8` and come back in the listed text compared as
// UTF-8, joined to the fixed prefix. This finding is always counted as an error and sets the flag.
TEST_F(FindingsTest, TheNumberOwnerIsAlwaysAnErrorWithTheOwnersNames) {
    findings->setPosition({3, 3, 21, 40});
    findings->reportNumberOwner(codec::fromUtf8("ПЕТРОВ ПЁТР ПЕТРОВИЧ"));
    const std::string text =
        "Ошибка: Владельцем страхового номера по ранее введенным данным (возможно ошибочно) является ПЕТРОВ ПЁТР "
        "ПЕТРОВИЧ";
    EXPECT_THAT(listed(), ElementsAre(text));
    EXPECT_THAT(positions(), ElementsAre("3:3<21>40"));
    EXPECT_EQ(findings->errorCount(), 1);
    EXPECT_TRUE(findings->errorFound());
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].caption, "Ошибка");
}

// A failing library check that leaves the pack's number as its parameter must not bleed into an
// own code. The own-code text below ends with "строка " and nothing after it.
TEST_F(FindingsTest, AnOwnCodeNeverShowsAParameterLeftByAnEarlierCheck) {
    // A registration number that differs from the pack's leaves the pack's
    // number as the library's parameter.
    ASSERT_STRNE(Check_00_RegNom("123456789", "987654321"), "");
    // Reported with no position set, so the finding is only listed.
    findings->reportOwnCode("1095");
    EXPECT_THAT(listed(), ElementsAre("Ошибка:Дубль личного номера с кодом категории 01 или 02.  строка "));
}

// `emptyLists` drops the findings and their cell marks but keeps the counts, here one error and
// one warning from "10380039". `clearErrorLists` also sets both counts back to zero. Neither call
// touches the error flag, which is still true from the "1038" report.
TEST_F(FindingsTest, ClearingEmptiesTheListsAndTheCountsWhileClosingThePanelKeepsTheCounts) {
    findings->reportCheckResult("10380039");
    findings->setErrorFound(true);
    findings->emptyLists();
    EXPECT_TRUE(findings->list().empty());
    EXPECT_EQ(findings->errorCount(), 1);
    EXPECT_EQ(findings->warningCount(), 1);
    EXPECT_FALSE(findings->isCellInError(0, 0, 0, RowMatch::AnyDocument));

    findings->reportCheckResult("1038");
    findings->clearErrorLists();
    EXPECT_TRUE(findings->list().empty());
    EXPECT_EQ(findings->errorCount(), 0);
    EXPECT_EQ(findings->warningCount(), 0);
    EXPECT_TRUE(findings->errorFound());
}

// The two counts sit at the ends of two lines padded with underscores and separated by '\r'. With
// no findings both are 0. After "103800390039" they read 1 and 2.
TEST_F(FindingsTest, TheSummaryLinesUpItsTwoCounts) {
    EXPECT_EQ(findings->checkSummary().text, "Ошибок : ___________ 0\rПредупреждений : ___ 0");
    findings->reportCheckResult("103800390039");
    const Message summary = findings->checkSummary();
    EXPECT_EQ(summary.text, "Ошибок : ___________ 1\rПредупреждений : ___ 2");
    EXPECT_EQ(summary.caption, "Информация");
    EXPECT_EQ(summary.icon, Icon::Information);
    // The reports above showed boxes of their own; clearing them leaves only the summary's box to
    // check.
    frontend.shown.clear();
    findings->showCheckSummary();
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].text, summary.text);
}

// `addText` lists a finding with no position. It is not counted, not shown in a box and marks no
// cell, so only the later report counts and shows.
TEST_F(FindingsTest, ATextWithoutAPositionIsListedButMarksNothingAndCountsNothing) {
    findings->addText("В справочнике уже есть ЗЛ со страховым номером 1 ! Запись не загружена.");
    findings->setPosition({0, 15, 5, -1});
    findings->reportCheckResult("1038");
    // The finding without a position comes first, in the order the two were added.
    EXPECT_THAT(positions(), ElementsAre("", "0:15<5>-1"));
    EXPECT_EQ(findings->errorCount(), 1);
    EXPECT_TRUE(frontend.shown.size() == 1);
    // The payer's field at position 15 (TELB) is marked, no other.
    EXPECT_TRUE(findings->isCellInError(15, 0, 5, RowMatch::AnyDocument));
    EXPECT_FALSE(findings->isCellInError(14, 0, 5, RowMatch::AnyDocument));
    EXPECT_FALSE(findings->isCellInError(15, 0, 1, RowMatch::AnyDocument));
}

// A finding marks the cell of its own document's IPU only, never a neighbouring IPU.
TEST_F(FindingsTest, ADocumentsFindingMarksItsFieldAtTheFieldsPositionInTheTable) {
    findings->setPosition({57, 0, 32, 9});  // MONTH, shown after the month's name
    findings->reportCheckResult("1080");
    findings->setPosition({57, 15, 1, -1});
    findings->reportCheckResult("1068");
    // Field 15 of form 1 at IPU 57 is marked, but IPU 58 is not.
    EXPECT_TRUE(findings->isCellInError(15, 57, 1, RowMatch::AnyDocument));
    EXPECT_FALSE(findings->isCellInError(15, 58, 1, RowMatch::AnyDocument));
    // Field 0 of form 32 is marked in table column 1, one place to the right, so column 0 stays
    // unmarked.
    EXPECT_TRUE(findings->isCellInError(1, 57, 32, RowMatch::AnyDocument));
    EXPECT_FALSE(findings->isCellInError(0, 57, 32, RowMatch::AnyDocument));
}

// The position's parent names the OPU2 document that the row belongs to. `CurrentDocument` marks
// the cell only while the OPU2 view stands on that document, while `AnyDocument` ignores the
// parent.
TEST_F(FindingsTest, InTheGridsARowsFindingCountsOnlyWhileItsDocumentIsCurrent) {
    const std::int64_t first = addDocument(TableId::OPU2);
    const std::int64_t second = addDocument(TableId::OPU2);
    findings->setPosition({212, 4, 21, first});
    findings->reportCheckResult("1057");
    // Adding the second document leaves the view on it, so the first document's row is not current
    // yet.
    ASSERT_EQ(t(TableId::OPU2).value("IPU").asInteger(), second);
    EXPECT_FALSE(findings->isCellInError(4, 212, 21, RowMatch::CurrentDocument));
    EXPECT_TRUE(findings->isCellInError(4, 212, 21, RowMatch::AnyDocument));
    // The form number 2 chooses the OPU2 view, and the IPU chooses the document inside it.
    ASSERT_OK(locateDocumentByIpu(module->tables(), 2, first));
    EXPECT_EQ(t(TableId::OPU2).value("IPU").asInteger(), first);
    EXPECT_TRUE(findings->isCellInError(4, 212, 21, RowMatch::CurrentDocument));
}

// Locating an IPU that no document has returns success and leaves the view unmoved. Locating
// through another form's table leaves the OPU3 view unmoved as well.
TEST_F(FindingsTest, LocatingADocumentThatIsNotThereLeavesTheViewWhereItWas) {
    const std::int64_t first = addDocument(TableId::OPU3);
    addDocument(TableId::OPU3);
    ASSERT_OK(locateDocumentByIpu(module->tables(), 3, first));
    EXPECT_EQ(t(TableId::OPU3).value("IPU").asInteger(), first);
    ASSERT_OK(locateDocumentByIpu(module->tables(), 3, 999));
    EXPECT_EQ(t(TableId::OPU3).value("IPU").asInteger(), first);
    ASSERT_OK(locateDocumentByIpu(module->tables(), 1, 999));
    EXPECT_EQ(t(TableId::OPU3).value("IPU").asInteger(), first);
}

// `load` fills the buffer's slots from the form's fields by slot number. Text stays in the
// library's encoding, dates become "dd/mm/yyyy" (1970-01-02 gives "02/01/1970"), and unset fields
// give "". A movement row (form 21) writes its own slots, but slots 15 and 25 still hold the
// questionnaire's values.
TEST_F(FindingsTest, TheBufferHoldsTheFieldsInLogicalOrderAndKeepsWhatAShorterFormLeaves) {
    addDocument(TableId::OPU1, {{"CTIPF", text("И")},
                                {"CFZL", text("ИВАНОВ")},
                                {"DRZL", Value::date(*makeDate(1970, 1, 2))},
                                {"CPASLNOM", text("3010170A001PB1")},
                                {"DSSSRZL", Value::date(*makeDate(1971, 12, 31))}});
    CheckBuffer buffer;
    buffer.load(module->tables(), 1, t(TableId::OPU1).current());
    EXPECT_EQ(buffer[0], codec::fromUtf8("И"));
    EXPECT_EQ(buffer[1], codec::fromUtf8("ИВАНОВ"));
    EXPECT_EQ(buffer[2], "");
    EXPECT_EQ(buffer[6], "02/01/1970");
    EXPECT_EQ(buffer[15], codec::fromUtf8("3010170A001PB1"));
    EXPECT_EQ(buffer[25], "31/12/1971");

    const std::int64_t document = addDocument(TableId::OPU2);
    ASSERT_OK(t(TableId::ODvig).append());
    ASSERT_OK(t(TableId::ODvig).setValue("CFZL", text("ПЕТРОВ")));
    ASSERT_OK(t(TableId::ODvig).setValue("NKPU", text("1")));
    ASSERT_OK(t(TableId::ODvig).post());
    // The posted movement row is tied to the current OPU2 document through IPU2.
    ASSERT_EQ(t(TableId::ODvig).value("IPU2").asInteger(), document);
    buffer.load(module->tables(), 21, t(TableId::ODvig).current());
    EXPECT_EQ(buffer[0], codec::fromUtf8("ПЕТРОВ"));
    EXPECT_EQ(buffer[8], "1");
    EXPECT_EQ(buffer[15], codec::fromUtf8("3010170A001PB1"));
    EXPECT_EQ(buffer[25], "31/12/1971");

    // The payer's code leaves the buffer alone.
    buffer.load(module->tables(), 5, t(TableId::OSV).current());
    EXPECT_EQ(buffer[0], codec::fromUtf8("ПЕТРОВ"));
}

// A month row (form 32) of a ПУ-3 whose period is "1" loads its month into slot 0 and its pay into
// slot 1. The pay 1234567 becomes "1234567", with no grouping or decimals. Slot 2 stays empty
// because no other amount is set.
TEST_F(FindingsTest, TheBufferTakesAMonthRowsAmountsAsPlainDigits) {
    addDocument(TableId::OPU3, {{"PERIOD", text("1")}});
    Table& months = t(TableId::OVznosy);
    // The first month row of this document is month 1, as slot 0 shows below.
    ASSERT_OK(months.first());
    ASSERT_OK(months.edit());
    ASSERT_OK(months.setValue("VYPLAT", Value::integer(1234567)));
    ASSERT_OK(months.post());
    CheckBuffer buffer;
    buffer.load(module->tables(), 32, months.current());
    EXPECT_EQ(buffer[0], "1");
    EXPECT_EQ(buffer[1], "1234567");
    EXPECT_EQ(buffer[2], "");
}

}  // namespace
}  // namespace checks_test
