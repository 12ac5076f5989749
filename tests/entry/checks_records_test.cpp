// The record checks and the document loops on real tables: the findings of
// each form at their positions, the program's own rules (duplicates within
// a batch, the register, the categories of a ПУ-3), the statuses, the
// archive, the payer, and a pass that the tables stop.
#include "checks_fixture.h"
#include "faulty_vfs.h"

namespace checks_test {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Each text is compared exactly with the listed finding, spaces and trailing spaces included.
const std::string kRequired = "Ошибка:Реквизит  обязательно должен быть введен";
const std::string kTooShort = "Ошибка:Данное  содержит слишком мало символов";
const std::string kDuplicatePersonalNumber = "Ошибка:Дубль личного номера в анкетах";
const std::string kDuplicateMovement = "Предупреждение:Дубль записи в сведениях о приеме/увольнении";
const std::string kDuplicateCategory = "Ошибка:Дубль личного номера с кодом категории 01 или 02.  строка ";
const std::string kOwnerPrefix =
    "Ошибка: Владельцем страхового номера по ранее введенным данным (возможно ошибочно) является ";
const std::string kYearBefore2000 = "Ошибка:Год отчетного периода не должен быть меньше 2000 года";
const std::string kPayWithoutContributions = "Ошибка:При наличии выплат должны быть и взносы";

// The findings of one record of a form, each as "position text".
std::string at(std::int64_t ipu, int field, int form, std::int64_t parent, const std::string& text) {
    // Writes one finding as the fixture's `listing()` does, for example "5:1<1>-1 " followed by
    // the text for field 1 of questionnaire 5, which has no parent.
    return FindingPosition{ipu, field, form, parent}.text() + " " + text;
}

// One clean document of each form, checked in a single pass. The service row runs from 1 April to
// 31 May of last year, so months 4 and 5 get pay with contributions. `run.documents` holds one
// outcome per document, in form order, each as {form, IPU, erroneous}. Every document's CSTATUS is
// written as "O".
TEST_F(ChecksTest, CleanDocumentsOfEveryFormHaveNoFindingsAndAreMarkedChecked) {
    const auto questionnaire = addDocument(TableId::OPU1, pu1());
    const auto hiring = addDocument(TableId::OPU2, pu2());
    addRow(View::Dvig, movement());
    const auto individual = addDocument(TableId::OPU3, pu3());
    addRow(View::Staj, service());
    setMonth(4, 1500, 0, 150);
    setMonth(5, 1500, 0, 150);

    const CheckRun run = checks->checkDocuments(FormChoice::all());
    ASSERT_OK(run.status);
    EXPECT_THAT(listing(), IsEmpty());
    EXPECT_THAT(run.documents, ElementsAre(DocumentOutcome{1, questionnaire, false}, DocumentOutcome{2, hiring, false},
                                           DocumentOutcome{3, individual, false}));
    EXPECT_EQ(status(TableId::OPU1, questionnaire), "O");
    EXPECT_EQ(status(TableId::OPU2, hiring), "O");
    EXPECT_EQ(status(TableId::OPU3, individual), "O");
}

// A record check reports each field at its own number: a missing surname at field 1, and a
// two-digit phone at field 19 as too short. It shows no box and writes "E". After the fields are
// put right and the status is forced to "D", a fresh check writes "O" again. The lists are cleared
// first because findings accumulate across checks.
TEST_F(ChecksTest, AQuestionnaireIsReportedFieldByFieldAtItsOwnPositions) {
    const auto key = addDocument(TableId::OPU1, pu1({{"CFZL", Value()}, {"CDTEL", text("12")}}));
    ASSERT_OK(checks->checkRecord(RecordKind::PU1));
    EXPECT_THAT(listing(), ElementsAre(at(key, 1, 1, -1, kRequired), at(key, 19, 1, -1, kTooShort)));
    EXPECT_EQ(findings->errorCount(), 2);
    EXPECT_TRUE(frontend.shown.empty());
    EXPECT_EQ(status(TableId::OPU1, key), "E");

    // Put right, the questionnaire is "O" again, whatever it was before.
    ASSERT_OK(t(TableId::OPU1).edit());
    ASSERT_OK(t(TableId::OPU1).setValue("CFZL", text("ИВАНОВ")));
    ASSERT_OK(t(TableId::OPU1).setValue("CDTEL", Value()));
    ASSERT_OK(t(TableId::OPU1).setValue("CSTATUS", Value::text("D")));
    ASSERT_OK(t(TableId::OPU1).post());
    findings->clearErrorLists();
    ASSERT_OK(checks->checkRecord(RecordKind::PU1));
    EXPECT_THAT(listing(), IsEmpty());
    EXPECT_EQ(status(TableId::OPU1, key), "O");
}

// The table is left in edit mode with an unposted change. The record check posts it (the table
// returns to Browse and the stored row has no surname) and then reports on the posted values.
TEST_F(ChecksTest, WhatTheUserHasNotPostedYetIsPostedAndChecked) {
    const auto key = addDocument(TableId::OPU1, pu1());
    ASSERT_OK(t(TableId::OPU1).edit());
    ASSERT_OK(t(TableId::OPU1).setValue("CFZL", Value()));
    ASSERT_OK(checks->checkRecord(RecordKind::PU1));
    EXPECT_EQ(t(TableId::OPU1).state(), State::Browse);
    EXPECT_THAT(listing(), ElementsAre(at(key, 1, 1, -1, kRequired)));
    EXPECT_TRUE(t(TableId::OPU1).lookup(whereEqual("IPU", Value::integer(key)), Scope::AllRows).value("CFZL").isNull());
}

// The second personal number has Cyrillic letters where the first has Latin ones, and the batch
// still reports it as a duplicate at field 15 of the later document. Single-record and
// single-document checks on either document report nothing, because they do not compare documents.
TEST_F(ChecksTest, ADuplicatePersonalNumberIsFoundByTheBatchAndNotByTheSingleCheck) {
    addDocument(TableId::OPU1, pu1());
    // The same number typed with Cyrillic look-alikes, and a later name.
    const auto second = addDocument(TableId::OPU1, pu1({{"CFZL", text("ЯКОВЛЕВ")}, {"CPASLNOM", text("3150475А001РВ8")}}));
    ASSERT_OK(checks->checkDocuments(FormChoice::only(1)).status);
    EXPECT_THAT(listing(), ElementsAre(at(second, 15, 1, -1, kDuplicatePersonalNumber)));
    EXPECT_EQ(status(TableId::OPU1, second), "E");

    for (int place : {0, 1}) {
        findings->clearErrorLists();
        ASSERT_OK(t(TableId::OPU1).moveTo(place));
        ASSERT_OK(checks->checkRecord(RecordKind::PU1));
        ASSERT_OK(checks->checkDocument(1).status);
        EXPECT_THAT(listing(), IsEmpty()) << place;
    }
}

TEST_F(ChecksTest, RefusedAndMissingPersonalNumbersAreNeitherDuplicatesNorLookedUpInTheRegister) {
    // The register row and four questionnaires, two of each kind, give every number a partner: the
    // all-zero numbers match each other and the register entry under another name, and the empty
    // numbers match each other. None of them may produce a duplicate or an owner finding.
    payer({});
    Table& persons = t(TableId::ZMAN);
    ASSERT_OK(persons.append());
    ASSERT_OK(persons.setValue("CNZL", Value::text("00000000000000")));
    ASSERT_OK(persons.setValue("CFZL", text("ПЕТРОВ")));
    ASSERT_OK(persons.post());
    for (int i = 0; i < 2; ++i) {
        addDocument(TableId::OPU1, pu1({{"CTIPF", text("И")}, {"CPASLNOM", Value::text("00000000000000")},
                                        {"CSSSNZL", Value::text("00000000000000")}}));
        addDocument(TableId::OPU1, pu1({{"CPASLNOM", Value()}}));
    }
    ASSERT_OK(checks->checkDocuments(FormChoice::only(1)).status);
    EXPECT_THAT(listed(), AllOf(Not(Contains(kDuplicatePersonalNumber)),
                                Not(Contains(::testing::StartsWith(kOwnerPrefix)))));
}

// The register holds the number under the name "ПЕТРОВ П П". The owner text is the fixed prefix
// followed by these three names joined with spaces.
TEST_F(ChecksTest, TheRegisterNamesTheOwnerOfANumberGivenUnderAnotherName) {
    Table& persons = t(TableId::ZMAN);
    ASSERT_OK(persons.append());
    ASSERT_OK(persons.setValue("CNZL", Value::text("3150475A001PB8")));
    ASSERT_OK(persons.setValue("CFZL", text("ПЕТРОВ")));
    ASSERT_OK(persons.setValue("CIZL", text("П")));
    ASSERT_OK(persons.setValue("COZL", text("П")));
    ASSERT_OK(persons.post());
    const std::string owner = kOwnerPrefix + "ПЕТРОВ П П";

    // A questionnaire's personal number, and its certificate's number.
    const auto other = addDocument(
        TableId::OPU1, pu1({{"CTIPF", text("И")}, {"CSSSNZL", Value::text("3150475A001PB8")}, {"CSSSFZL", text("ИВАНОВ")},
                            {"CSSSIZL", text("ИВАН")}, {"CSSSOZL", text("ИВАНОВИЧ")}}));
    ASSERT_OK(checks->checkRecord(RecordKind::PU1));
    // The same number given as both the personal number (field 15) and the certificate number
    // (field 21) of a person with another name is reported at each field.
    EXPECT_THAT(listing(), Contains(at(other, 15, 1, -1, owner)));
    EXPECT_THAT(listing(), Contains(at(other, 21, 1, -1, owner)));

    // A movement row under the same name is the owner himself.
    findings->clearErrorLists();
    // `movement()` already carries the register's name, so its row is the owner and gets no
    // finding. The "СИДОРОВ" row gets the owner error at field 3 of form 21 under the hiring
    // document, plus the duplicate warning because both rows share one number. The error turns the
    // document "E".
    const auto hiring = addDocument(TableId::OPU2, pu2());
    addRow(View::Dvig, movement());
    const auto stranger = addRow(View::Dvig, movement({{"CFZL", text("СИДОРОВ")}}));
    ASSERT_OK(checks->checkDocument(2).status);
    EXPECT_THAT(listing(), ElementsAre(at(stranger, 3, 21, hiring, owner), at(stranger, 3, 21, hiring, kDuplicateMovement)));
    EXPECT_EQ(status(TableId::OPU2, hiring), "E");
}

// Only the later of two rows with one number gets the duplicate warning. A warning alone leaves
// the document's outcome clear and its status "O".
TEST_F(ChecksTest, TwoMovementRowsOfOneNumberGiveAWarningThatLeavesTheDocumentChecked) {
    const auto hiring = addDocument(TableId::OPU2, pu2());
    addRow(View::Dvig, movement());
    const auto second = addRow(View::Dvig, movement({{"CFZL", text("ПЕТРОВА")}}));
    const CheckRun run = checks->checkDocuments(FormChoice::only(2));
    ASSERT_OK(run.status);
    EXPECT_THAT(listing(), ElementsAre(at(second, 3, 21, hiring, kDuplicateMovement)));
    EXPECT_EQ(findings->warningCount(), 1);
    EXPECT_THAT(run.documents, ElementsAre(DocumentOutcome{2, hiring, false}));
    EXPECT_EQ(status(TableId::OPU2, hiring), "O");
}

// The header's year 1999 is reported at field 6 of form 2. The row's admission date in 1999 raises
// no finding of its own. The header error alone marks the outcome erroneous and the status "E",
// while the second, clean document stays "O". `anyError` is false for form 1, which had no
// documents in this pass.
TEST_F(ChecksTest, AHeaderWrongAloneMakesItsDocumentErroneousThoughItsRowsAreClean) {
    const auto hiring = addDocument(TableId::OPU2, pu2({{"GOD", text("1999")}, {"DDOC", Value::date(*makeDate(2000, 1, 1))}}));
    addRow(View::Dvig, movement({{"DPRI", Value::date(*makeDate(1999, 5, 1))}}));
    const auto clean = addDocument(TableId::OPU2, pu2());
    const CheckRun run = checks->checkDocuments(FormChoice::only(2));
    ASSERT_OK(run.status);
    EXPECT_THAT(listing(), Contains(at(hiring, 6, 2, -1, kYearBefore2000)));
    EXPECT_THAT(run.documents, ElementsAre(DocumentOutcome{2, hiring, true}, DocumentOutcome{2, clean, false}));
    EXPECT_TRUE(run.anyError(2));
    EXPECT_FALSE(run.anyError(1));
    EXPECT_EQ(status(TableId::OPU2, hiring), "E");
    EXPECT_EQ(status(TableId::OPU2, clean), "O");
}

// April has pay without benefit or contributions. Checking the ПУ-3 record checks only its header,
// so the status is "O". Checking April's month row reports field 3 of form 32 under the document
// and turns it "E". Clean checks of May and of the service row afterwards leave "E" in place, so a
// single row can only worsen its document's status.
TEST_F(ChecksTest, ARowCheckedAloneTurnsItsDocumentErroneousButNeverBackToChecked) {
    const auto individual = addDocument(TableId::OPU3, pu3());
    addRow(View::Staj, service());
    setMonth(4, 1500, std::nullopt, std::nullopt);
    setMonth(5, 1500, 0, 150);
    ASSERT_OK(checks->checkRecord(RecordKind::PU3));
    EXPECT_EQ(status(TableId::OPU3, individual), "O");

    Table& months = t(TableId::OVznosy);
    ASSERT_TRUE(months.locate(whereEqual("MONTH", Value::integer(4))).found);
    const auto april = months.value("IPU").asInteger();
    ASSERT_OK(checks->checkRecord(RecordKind::Months));
    EXPECT_THAT(listing(), ElementsAre(at(april, 3, 32, individual, kPayWithoutContributions)));
    EXPECT_EQ(status(TableId::OPU3, individual), "E");

    findings->clearErrorLists();
    ASSERT_TRUE(months.locate(whereEqual("MONTH", Value::integer(5))).found);
    ASSERT_OK(checks->checkRecord(RecordKind::Months));
    ASSERT_OK(checks->checkRecord(RecordKind::Service));
    EXPECT_THAT(listing(), IsEmpty());
    EXPECT_EQ(status(TableId::OPU3, individual), "E");
}

// Period "1" covers January to March, matching the service row. February has pay without
// contributions and is reported. May has the same fault but lies outside the period: it can be
// edited only with the months' filter off, and the document check skips it.
TEST_F(ChecksTest, MonthRowsCountWithinTheReportingPeriodAndOnlyWithAmounts) {
    const auto individual = addDocument(TableId::OPU3, pu3({{"PERIOD", text("1")}}));
    addRow(View::Staj, service({{"DNPRAB", dayOfLastYear(1, 1)}, {"DNKRAB", dayOfLastYear(3, 31)}}));
    setMonth(2, 1500, std::nullopt, std::nullopt);
    // May lies outside the period; the grids show it no more and neither is
    // it checked.
    Table& months = t(TableId::OVznosy);
    ASSERT_OK(months.setFiltered(false));
    setMonth(5, 1500, std::nullopt, std::nullopt);
    ASSERT_OK(months.setFiltered(true));
    // Looked up through the filtered view, which still shows February.
    const std::int64_t february = months.lookup(whereEqual("MONTH", Value::integer(2))).value("IPU").asInteger();
    ASSERT_OK(checks->checkDocument(3).status);
    EXPECT_THAT(listing(), ElementsAre(at(february, 3, 32, individual, kPayWithoutContributions)));
}

// The categories of a ПУ-3 against its service rows: the program's own
// errors 112, 126, 127 and 133 to 136, at the category.
struct CategoryCase {
    // Value for CKKZL.
    const char* category;
    // Value for CTIPF.
    const char* type;
    // One service row is added for each KVD value.
    std::vector<const char*> activities;
    // The category rules expected to fire, in the order they must be listed.
    std::vector<int> errors;
};

class CategoryRules : public ChecksTest, public ::testing::WithParamInterface<CategoryCase> {};

const std::map<int, std::string> kCategoryTexts = {
    {112, "Ошибка:В документе должна присутсвовать запись о стаже с кодом вида деятельности ДОГОВОР."},
    {126, "Ошибка:Запись о стаже с кодом деятельности ДОГОВОР должна заполняться толька для кода категории ЗЛ - 03 или 11."},
    {127, "Ошибка:Запись о стаже с кодом деятельности КОЛХОЗ (КОЛХОЗФАКТ) должна заполняться толька для кода категории ЗЛ - 02."},
    {133, "Ошибка:В документе должна присутсвовать запись о стаже с кодом вида деятельности БЕЗРАБОТН."},
    {134, "Ошибка:Запись о стаже с кодом деятельности БЕЗРАБОТН должна заполняться толька для кода категории ЗЛ - 04."},
    {135, "Ошибка:В документе должна присутсвовать запись о стаже с кодом вида деятельности УИК93."},
    {136, "Ошибка:Запись о стаже с кодом деятельности УИК93 должна заполняться толька для кода категории ЗЛ - 05."},
};

// Each case adds its service rows and then hides them all behind a filter that matches no KVD, yet
// the rules still see every row of the document. Only listed lines ending in one of the category
// texts are kept, in listing order. They must equal the expected codes, each at field 5 of form 3.
TEST_P(CategoryRules, AreReportedAtTheCategoryFromAllTheDocumentsRows) {
    const CategoryCase& c = GetParam();
    const auto individual = addDocument(TableId::OPU3, pu3({{"CKKZL", text(c.category)}, {"CTIPF", text(c.type)}}));
    for (const char* activity : c.activities) addRow(View::Staj, service({{"KVD", text(activity)}}));
    // A filter on the service rows hides them all; the rules see them still.
    ASSERT_OK(t(TableId::OStaj).setFilter(whereEqual("KVD", text("НЕТ ТАКОГО"))));
    ASSERT_OK(t(TableId::OStaj).setFiltered(true));

    ASSERT_OK(checks->checkRecord(RecordKind::PU3));
    std::vector<std::string> expected, reported;
    for (int n : c.errors) expected.push_back(at(individual, 5, 3, -1, kCategoryTexts.at(n)));
    for (const std::string& line : listing())
        for (const auto& [n, text] : kCategoryTexts)
            if (line.ends_with(" " + text)) reported.push_back(line);
    EXPECT_EQ(reported, expected);
}

// For example, "03" of type "И" without a ДОГОВОР row gives 112, while type "О" gives nothing.
// "04" with ДОГОВОР and УИК93 rows gives 126 (ДОГОВОР outside 03 and 11), 133 (no БЕЗРАБОТН row)
// and 136 (УИК93 outside 05), in that order.
INSTANTIATE_TEST_SUITE_P(
    Pu3, CategoryRules,
    ::testing::Values(CategoryCase{"03", "И", {}, {112}}, CategoryCase{"03", "О", {}, {}},
                      CategoryCase{"11", "И", {"ДОГОВОР"}, {}}, CategoryCase{"01", "И", {"ДОГОВОР"}, {126}},
                      CategoryCase{"04", "И", {}, {133}}, CategoryCase{"01", "И", {"БЕЗРАБОТН"}, {134}},
                      CategoryCase{"05", "И", {}, {135}}, CategoryCase{"01", "И", {"УИК93"}, {136}},
                      CategoryCase{"02", "И", {"КОЛХОЗФАКТ"}, {}}, CategoryCase{"01", "И", {"КОЛХОЗФАКТ"}, {127}},
                      CategoryCase{"01", "И", {"КОЛХОЗ", "ДОГОВОР"}, {126, 127}},
                      CategoryCase{"04", "И", {"ДОГОВОР", "УИК93"}, {126, 133, 136}}));

// Three ПУ-3 documents share one insurance number, in categories 01, 02 and 03. Only the 02
// document is reported, once, at field 1 of form 3. The 03 document takes no part in the rule.
TEST_F(ChecksTest, TwoIndividualsOfOneNumberAreDuplicatesOnlyInCategories01And02) {
    addDocument(TableId::OPU3, pu3());
    const auto second = addDocument(TableId::OPU3, pu3({{"CFZL", text("ЯКОВЛЕВ")}, {"CKKZL", text("02")}}));
    addDocument(TableId::OPU3, pu3({{"CFZL", text("ЮРЬЕВ")}, {"CKKZL", text("03")}}));
    const CheckRun run = checks->checkDocuments(FormChoice::only(3));
    ASSERT_OK(run.status);
    EXPECT_THAT(listing(), Contains(at(second, 1, 3, -1, kDuplicateCategory)));
    const std::vector<std::string> texts = listed();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kDuplicateCategory), 1);
}

// One number typed once in Latin letters and once with Cyrillic look-alikes:
// a questionnaire's personal number is always compared after the
// replacement, the other forms' insurance numbers only outside the
// no-personal-number mode, where numbers stay as typed.
TEST_F(ChecksTest, LookAlikeLettersMakeADuplicateInQuestionnairesAlwaysAndInTheOtherFormsOutsideTheNoNumberMode) {
    // Each mode reopens the module on its own tables. The checks and findings are rebuilt after it
    // because both are constructed from it.
    for (const bool noNumbers : {false, true}) {
        // The mode's documents live in tables of their own, empty here.
        checks.reset();
        findings.reset();
        module.reset();
        open(noNumbers);
        SetModeNotLN(noNumbers ? 1 : 0);
        // Sets the library's mode back to 0 when the loop body ends, even when an ASSERT leaves it
        // early.
        struct ModeBack {
            ~ModeBack() { SetModeNotLN(0); }
        } modeBack;
        findings = std::make_unique<Findings>(*module);
        checks = std::make_unique<DocumentChecks>(*module, *findings);

        const Value latin = text("3150475A001PB8"), cyrillic = text("3150475А001РВ8");
        addDocument(TableId::OPU1, pu1({{"CPASLNOM", latin}}));
        addDocument(TableId::OPU1, pu1({{"CFZL", text("ЯКОВЛЕВ")}, {"CPASLNOM", cyrillic}}));
        addDocument(TableId::OPU2, pu2());
        addRow(View::Dvig, movement({{"CNZL", latin}}));
        addRow(View::Dvig, movement({{"CFZL", text("ПЕТРОВА")}, {"CNZL", cyrillic}}));
        addDocument(TableId::OPU3, pu3({{"CNZL", latin}}));
        addDocument(TableId::OPU3, pu3({{"CFZL", text("ЯКОВЛЕВ")}, {"CNZL", cyrillic}}));
        ASSERT_OK(checks->checkDocuments(FormChoice::all()).status);

        const std::vector<std::string> texts = listed();
        const auto times = [&](const std::string& text) { return std::count(texts.begin(), texts.end(), text); };
        // The questionnaire duplicate appears in both modes. The movement and category duplicates
        // appear only with the mode off, because in that mode the Latin and Cyrillic numbers stay
        // different.
        EXPECT_EQ(times(kDuplicatePersonalNumber), 1) << noNumbers;
        EXPECT_EQ(times(kDuplicateMovement), noNumbers ? 0 : 1) << noNumbers;
        EXPECT_EQ(times(kDuplicateCategory), noNumbers ? 0 : 1) << noNumbers;
    }
}

// The questionnaire's personal number equals the ПУ-3's insurance number, and no duplicate is
// reported, because numbers are compared only within one form. The ПУ-3 has no month amounts, so
// none of its month rows are checked.
TEST_F(ChecksTest, EachFormOfAPassHasNumbersOfItsOwn) {
    addDocument(TableId::OPU1, pu1());
    addDocument(TableId::OPU3, pu3());
    addRow(View::Staj, service());
    const CheckRun run = checks->checkDocuments(FormChoice::all());
    ASSERT_OK(run.status);
    EXPECT_THAT(listing(), IsEmpty());
}

// Adding the third document leaves the view on it, so `moveTo(1)` puts the user back on the
// second. The pump runs once per document and sees operational control released each time.
// Afterwards control is set back to true and the view returns to the user's document.
TEST_F(ChecksTest, ThePassReturnsToTheUsersDocumentAndReleasesOperationalControlMeanwhile) {
    addDocument(TableId::OPU1, pu1({{"CFZL", text("АБРАМОВ")}}));
    const auto mine = addDocument(TableId::OPU1, pu1({{"CFZL", text("БОРИСОВ")}}));
    addDocument(TableId::OPU1, pu1({{"CFZL", text("ВАСИЛЬЕВ")}}));
    ASSERT_EQ(t(TableId::OPU1).value("IPU").asInteger(), mine + 1);
    ASSERT_OK(t(TableId::OPU1).moveTo(1));
    frontend.operDown = true;
    std::vector<bool> during;
    checks->setPump([&] { during.push_back(frontend.operDown); });
    ASSERT_OK(checks->checkDocuments(FormChoice::only(1)).status);
    EXPECT_THAT(during, ElementsAre(false, false, false));
    EXPECT_TRUE(frontend.operDown);
    EXPECT_EQ(t(TableId::OPU1).value("IPU").asInteger(), mine);
}

// Both archived questionnaires are "D", have too-short phones and share the default personal
// number. The pass lists them in document order, with the duplicate on the second. Archive
// statuses are not rewritten, and the view is left on the last document checked.
TEST_F(ChecksTest, TheArchiveGivesTheSameFindingsLeavesItsStatusesAndStaysOnItsLastDocument) {
    addPack();
    Table& archived = t(TableId::APU1);
    std::vector<std::int64_t> keys;
    for (const char* name : {"АБРАМОВ", "БОРИСОВ"}) {
        ASSERT_OK(archived.append());
        for (const auto& [column, value] : pu1({{"CFZL", text(name)}, {"CDTEL", text("12")}}))
            ASSERT_OK(archived.setValue(column, value));
        ASSERT_OK(archived.setValue("CSTATUS", Value::text("D")));
        ASSERT_OK(archived.post());
        keys.push_back(archived.value("IPU").asInteger());
    }
    ASSERT_OK(module->tables().showArchive());
    ASSERT_OK(archived.first());

    const CheckRun run = checks->checkDocuments(FormChoice::all());
    ASSERT_OK(run.status);
    EXPECT_THAT(listing(), ElementsAre(at(keys[0], 19, 1, -1, kTooShort), at(keys[1], 15, 1, -1, kDuplicatePersonalNumber),
                                       at(keys[1], 19, 1, -1, kTooShort)));
    EXPECT_EQ(status(TableId::APU1, keys[0]), "D");
    EXPECT_EQ(status(TableId::APU1, keys[1]), "D");
    EXPECT_EQ(archived.value("IPU").asInteger(), keys[1]);
}

// With no payer data, the three required findings are at fields 0 to 2 of form 5, with IPU 0 and
// no parent. They set the flag but show no box.
TEST_F(ChecksTest, AnEmptyPayerGetsExactlyWhatTheLibraryFindsInItsThreeRequiredFields) {
    ASSERT_OK(checks->checkRecord(RecordKind::Payer));
    EXPECT_THAT(listing(), ElementsAre(at(0, 0, 5, -1, kRequired), at(0, 1, 5, -1, kRequired), at(0, 2, 5, -1, kRequired)));
    EXPECT_TRUE(findings->errorFound());
    EXPECT_TRUE(frontend.shown.empty());
}

TEST_F(ChecksTest, APayerWithItsParticularsHasNoFindings) {
    payer({{"NKPL", Value::text("123456789")},
           {"NKODUNN", Value::text("100000007")},
           {"CNPL", text("ООО РОМАШКА")},
           {"DPRI", Value::date(today())},
           {"NKVDP", Value::text("01")},
           {"TELB", Value::text("2001122")}});
    ASSERT_OK(checks->checkRecord(RecordKind::Payer));
    EXPECT_THAT(listing(), IsEmpty());
    EXPECT_FALSE(findings->errorFound());
}

// With writes failing, writing the first document's status fails and the pass ends with a failed
// status. The first document's finding is kept, the second document is never checked, the table is
// back in Browse and the status stays empty.
TEST_F(ChecksTest, AStatusThatCannotBeWrittenEndsThePassKeepingWhatWasFound) {
    const auto first = addDocument(TableId::OPU1, pu1({{"CFZL", text("АБРАМОВ")}, {"CDTEL", text("12")}}));
    addDocument(TableId::OPU1, pu1({{"CFZL", text("БОРИСОВ")}, {"CDTEL", text("12")}}));
    faulty_vfs::failWrites(true);
    const CheckRun run = checks->checkDocuments(FormChoice::only(1));
    faulty_vfs::failWrites(false);
    EXPECT_TRUE(run.status.isFailed());
    EXPECT_THAT(listing(), ElementsAre(at(first, 19, 1, -1, kTooShort)));
    EXPECT_EQ(t(TableId::OPU1).state(), State::Browse);
    EXPECT_EQ(status(TableId::OPU1, first), "");
}

// The statuses of a pass go into the file together; a pass that a table
// stops at its third document still keeps the two statuses before it, in
// the table and in its file.
TEST_F(ChecksTest, APassStoppedAtADocumentKeepsTheStatusesWrittenBeforeIt) {
    const auto wrong = addDocument(TableId::OPU1, pu1({{"CFZL", text("АБРАМОВ")}, {"CDTEL", text("12")}}));
    const auto clean = addDocument(TableId::OPU1, pu1({{"CFZL", text("БОРИСОВ")}, {"CPASLNOM", personalNumber(2)}}));
    const auto refused = addDocument(TableId::OPU1, pu1({{"CFZL", text("ВАСИЛЬЕВ")}, {"CPASLNOM", personalNumber(3)}}));
    Table& documents = t(TableId::OPU1);
    // Wraps the table's existing beforePost handler, captured by copy: it refuses the third
    // document's post and otherwise defers to that handler, or succeeds when there is none.
    documents.events().beforePost = [refused, guard = documents.events().beforePost](Table& table) {
        if (table.value("IPU").asInteger() == refused) return Status::failed("Запись не сохранена.");
        return guard ? guard(table) : Status::done();
    };

    const CheckRun run = checks->checkDocuments(FormChoice::only(1));
    // The refusal's message becomes the pass's status, and the table is left in Browse.
    EXPECT_EQ(run.status.message(), "Запись не сохранена.");
    EXPECT_EQ(documents.state(), State::Browse);
    const auto statuses = [&] {
        return std::vector{status(TableId::OPU1, wrong), status(TableId::OPU1, clean), status(TableId::OPU1, refused)};
    };
    EXPECT_THAT(statuses(), ElementsAre("E", "O", ""));
    // Destroyed in that order because the checks and findings are built from the module. Reopening
    // then shows that "E" and "O" reached the file.
    checks.reset();
    findings.reset();
    module.reset();
    open();
    EXPECT_THAT(statuses(), ElementsAre("E", "O", ""));
}

}  // namespace
}  // namespace checks_test
