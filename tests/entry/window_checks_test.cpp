// The check commands and the error panel as a user works them: the commands
// from the tool bar and its menu, the panel with the findings, choosing a
// finding and opening its field in the grids, on the cards and on the
// payer's page, the colours of cells and fields, closing the panel, the
// splitter's limits and the option that keeps the grids uncoloured.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>

#include "app/error_panel.h"
#include "cards/document_cards.h"
#include "checks/finding_lists.h"
#include "checks_documents.h"
#include "pack_clean_documents.h"
#include "settings/options_dialog.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using checks_test::Fields;
using ::testing::ElementsAre;

const std::string kRequired = "Ошибка:Реквизит  обязательно должен быть введен";
const std::string kTooShort = "Ошибка:Данное  содержит слишком мало символов";
const std::string kPayWithoutContributions = "Ошибка:При наличии выплат должны быть и взносы";
const QColor kMaroon(128, 0, 0), kPink(255, 176, 217);

std::string summary(int errors, int warnings) {
    return "Ошибок : ___________ " + std::to_string(errors) + "\rПредупреждений : ___ " + std::to_string(warnings);
}

class WindowChecksTest : public WindowFixture {
protected:
    // A clean questionnaire of a person of its own.
    static Fields person(int serial, const Fields& changes) {
        return checks_test::with(checks_test::pu1({{"CPASLNOM", checks_test::personalNumber(serial)}}), changes);
    }
    // The month row of the current ПУ-3 with a payment and no contributions.
    std::int64_t payWithoutContributions(int month) {
        dataset::Table& months = view(View::Vznosy);
        EXPECT_TRUE(months.locate(dataset::whereEqual("MONTH", dataset::Value::integer(month))).found);
        EXPECT_OK(months.edit());
        EXPECT_OK(months.setValue("VYPLAT", dataset::Value::integer(1500)));
        EXPECT_OK(months.post());
        return months.value("IPU").asInteger();
    }

    QWidget& panel() const { return window->errorPanel().panel(); }
    QTableWidget& list() const { return window->errorPanel().list(); }
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (int i = 0; i < list().rowCount(); ++i) out.push_back(list().item(i, 0)->text().toStdString());
        return out;
    }
    // A check command from its action; the window is active again once the
    // progress window has gone.
    void run(const char* command) {
        action(command)->trigger();
        QApplication::processEvents();
    }
    void clickLine(int row) {
        list().scrollToItem(list().item(row, 0));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualItemRect(list().item(row, 0)).center());
        QApplication::processEvents();
    }
    void pressEnterInList() {
        QTest::keyClick(&list(), Qt::Key_Return);
        QApplication::processEvents();
    }

    std::int64_t currentIpu(View v) { return view(v).value("IPU").asInteger(); }
    int selectedColumn(GridId id) const { return grid(id)->selectedColumn(); }
    int position(View v, const char* column) { return view(v).columnIndex(column); }

    // The colour a grid shows near the corner of the cell of a row (its
    // current one unless given) in a column.
    QColor cellColour(GridId id, const char* column, std::optional<int> row = std::nullopt) {
        app::DataGrid* g = grid(id);
        const QModelIndex index = g->tableModel()->index(row.value_or(g->tableModel()->currentRow()),
                                                         g->tableModel()->modelColumn(g->table()->columnIndex(column)));
        g->scrollTo(index);
        const QImage image = g->viewport()->grab().toImage();
        return image.pixelColor(g->visualRect(index).topLeft() + QPoint(3, 3));
    }
    static QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }
    static QColor textColour(const QWidget* w) { return w->palette().color(QPalette::Text); }
};

TEST_F(WindowChecksTest, CheckingTheDocumentsListsTheFindingsAndLeadsToTheFirstBeforeTheSummary) {
    start();
    clickPage(app::kPu1Page);
    const auto first = add(View::PU1, person(1, {{"CFZL", checks_test::text("АБРАМОВ")}, {"CDTEL", checks_test::text("12")}}));
    add(View::PU1, person(2, {{"CFZL", checks_test::text("БОРИСОВ")}}));
    const auto third = add(View::PU1, person(3, {{"CFZL", checks_test::text("ВАСИЛЬЕВ")}, {"CIZL", dataset::Value()}}));
    shown.clear();

    run("N6");
    EXPECT_THAT(texts(), ElementsAre(summary(2, 0)));
    EXPECT_EQ(shown[0].caption, "Информация");
    ASSERT_TRUE(panel().isVisible());
    EXPECT_THAT(listed(), ElementsAre(kTooShort, kRequired));
    EXPECT_EQ(currentIpu(View::PU1), first);
    EXPECT_EQ(selectedColumn(GridId::PU1), position(View::PU1, "CDTEL"));
    EXPECT_EQ(window->currentGrid(), grid(GridId::PU1));
    EXPECT_EQ(QApplication::focusWidget(), &list());
    EXPECT_EQ(table(TableId::OPU1).lookup(dataset::whereEqual("IPU", dataset::Value::integer(third)), dataset::Scope::AllRows).text("CSTATUS"), "E");

    clickLine(1);
    EXPECT_EQ(currentIpu(View::PU1), third);
    EXPECT_EQ(selectedColumn(GridId::PU1), position(View::PU1, "CIZL"));
    EXPECT_EQ(QApplication::focusWidget(), &list());

    pressEnterInList();
    EXPECT_TRUE(grid(GridId::PU1)->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(grid(GridId::PU1)->indexWidget(grid(GridId::PU1)->currentIndex()), nullptr);
}

TEST_F(WindowChecksTest, TheToolButtonChecksEveryDocumentOfThePagesFormAndEachFindingColoursItsCell) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, person(1, {{"CFZL", checks_test::text("АБРАМОВ")}, {"CDTEL", checks_test::text("12")}}));
    add(View::PU1, person(2, {{"CFZL", checks_test::text("БОРИСОВ")}, {"CIZL", dataset::Value()}}));
    // The ПУ-3 page's documents are not this page's form.
    add(View::PU3, checks_test::pu3({{"CIZL", dataset::Value()}}));
    shown.clear();

    run("ToolButtonCheck");
    EXPECT_THAT(texts(), ElementsAre(summary(2, 0)));
    EXPECT_THAT(listed(), ElementsAre(kTooShort, kRequired));
    // The chosen finding's cell is the grid's current one: maroon; the
    // others' pink.
    EXPECT_EQ(cellColour(GridId::PU1, "CDTEL"), kMaroon);
    EXPECT_NE(cellColour(GridId::PU1, "CFZL"), kPink);
    EXPECT_NE(cellColour(GridId::PU1, "CFZL"), kMaroon);
    ASSERT_OK(view(View::PU1).moveTo(1));
    EXPECT_EQ(cellColour(GridId::PU1, "CIZL"), kPink);

    // "Не выделять ошибки в таблице": the grids show nothing.
    window->settings().dialog().hideGridErrorsBox()->setChecked(true);
    EXPECT_EQ(cellColour(GridId::PU1, "CIZL"), cellColour(GridId::PU1, "COZL"));
}

TEST_F(WindowChecksTest, InCardModeAChosenFindingMarksItsRecordsFieldsAndEnterGoesToTheField) {
    start();
    clickPage(app::kPu1Page);
    window->settings().dialog().hideGridErrorsBox()->setChecked(true);  // the cards mark all the same
    add(View::PU1, checks_test::pu1({{"CFZL", dataset::Value()}, {"CDTEL", checks_test::text("12")}}));
    action("ToolButtonCard")->trigger();
    ASSERT_TRUE(window->cardMode());
    shown.clear();

    run("N6");
    EXPECT_THAT(listed(), ElementsAre(kRequired, kTooShort));
    cards::Pu1Card& card = *window->pu1Card();
    EXPECT_EQ(base(card.control(1)), kMaroon);
    EXPECT_EQ(textColour(card.control(1)), QColor(Qt::white));
    EXPECT_EQ(base(card.control(19)), kPink);
    EXPECT_EQ(base(card.control(2)), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(QApplication::focusWidget(), &list());

    clickLine(1);
    EXPECT_EQ(base(card.control(19)), kMaroon);
    EXPECT_EQ(base(card.control(1)), kPink);
    pressEnterInList();
    EXPECT_EQ(QApplication::focusWidget(), card.control(19));

    // Closing the panel takes the marks away and forgets the findings.
    QTest::mouseClick(panel().findChild<QPushButton*>(QStringLiteral("FrameErr1BitBtn1")), Qt::LeftButton);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(window->findings().list().empty());
    EXPECT_EQ(window->findings().errorCount(), 2);
    EXPECT_EQ(base(card.control(1)), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(base(card.control(19)), QApplication::palette().color(QPalette::Base));
}

TEST_F(WindowChecksTest, AMonthRowsFindingInCardModeShowsTheMonthsAndMarksItsDocumentsHeader) {
    start();
    clickPage(app::kPu3Page);
    const auto individual = add(View::PU3, checks_test::pu3({{"CIZL", dataset::Value()}}));
    add(View::Staj, checks_test::service());
    const auto april = payWithoutContributions(4);
    add(View::PU3, checks_test::pu3({{"CFZL", checks_test::text("ЯКОВЛЕВ")}, {"CNZL", dataset::Value::text("00000000000000")}, {"CKKZL", checks_test::text("03")}}));
    action("ToolButtonCard")->trigger();
    shown.clear();

    ASSERT_OK(view(View::PU3).first());
    run("N2");  // the current document only
    EXPECT_THAT(listed(), ElementsAre(kRequired, kPayWithoutContributions));

    ASSERT_OK(view(View::PU3).last());
    clickLine(1);
    EXPECT_EQ(currentIpu(View::PU3), individual);
    EXPECT_EQ(currentIpu(View::Vznosy), april);
    EXPECT_EQ(window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"))->currentIndex(), 1);
    EXPECT_EQ(window->currentGrid(), grid(GridId::Nchsl));
    EXPECT_EQ(selectedColumn(GridId::Nchsl), position(View::Vznosy, "STVZNOS"));
    cards::Pu3Card& card = *window->pu3Card();
    EXPECT_EQ(base(card.control(3)), kPink);
    EXPECT_EQ(base(card.control(2)), QApplication::palette().color(QPalette::Base));
}

// Rows' findings chosen while another page is shown: the row's page, its
// document and row, its grid and column; Enter opens that cell. A click on
// the line already chosen leads there again.
TEST_F(WindowChecksTest, ARowsFindingLeadsToItsRowFromAnotherPageAlsoWhenItsLineIsChosenAlready) {
    start();
    clickPage(app::kPu2Page);
    const auto hiring = add(View::PU2, checks_test::pu2());
    const auto row = add(View::Dvig, checks_test::movement({{"CIZL", dataset::Value()}}));
    add(View::PU2, checks_test::pu2());
    clickPage(app::kPu3Page);
    const auto individual = add(View::PU3, checks_test::pu3());
    const auto period = add(View::Staj, checks_test::service({{"KVD", checks_test::text("НЕТТАКОГО")}}));
    add(View::PU3, checks_test::pu3({{"CFZL", checks_test::text("ЯКОВЛЕВ")}, {"CNZL", checks_test::personalNumber(2)}}));
    run("N3");
    ASSERT_EQ(list().rowCount(), 2);
    ASSERT_EQ(listed()[0], kRequired);

    clickPage(app::kPayerPage);
    ASSERT_EQ(list().currentRow(), 0);
    clickLine(0);
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu2Page);
    EXPECT_EQ(currentIpu(View::PU2), hiring);
    EXPECT_EQ(currentIpu(View::Dvig), row);
    EXPECT_EQ(window->currentGrid(), grid(GridId::Dvig));
    EXPECT_EQ(selectedColumn(GridId::Dvig), position(View::Dvig, "CIZL"));
    EXPECT_EQ(QApplication::focusWidget(), &list());
    pressEnterInList();
    EXPECT_TRUE(grid(GridId::Dvig)->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(grid(GridId::Dvig)->indexWidget(grid(GridId::Dvig)->currentIndex()), nullptr);

    // The service periods' page of the ПУ-3, from the month rows' page.
    auto* rowPages = window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"));
    rowPages->setCurrentIndex(1);
    clickPage(app::kPu1Page);
    clickLine(1);
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu3Page);
    EXPECT_EQ(rowPages->currentIndex(), 0);
    EXPECT_EQ(currentIpu(View::PU3), individual);
    EXPECT_EQ(currentIpu(View::Staj), period);
    EXPECT_EQ(window->currentGrid(), grid(GridId::Staj));
    EXPECT_EQ(selectedColumn(GridId::Staj), position(View::Staj, "KVD"));
}

TEST_F(WindowChecksTest, CheckingTheRecordInTheMonthGridChecksThatMonthAlone) {
    start();
    clickPage(app::kPu3Page);
    const auto individual = add(View::PU3, checks_test::pu3({{"CIZL", dataset::Value()}}));
    payWithoutContributions(5);
    const auto april = payWithoutContributions(4);
    window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"))->setCurrentIndex(1);
    clickCell(grid(GridId::Nchsl), "VYPLAT");
    ASSERT_EQ(window->currentGrid(), grid(GridId::Nchsl));
    shown.clear();

    run("N1");
    EXPECT_THAT(texts(), ElementsAre(summary(1, 0)));
    EXPECT_THAT(listed(), ElementsAre(kPayWithoutContributions));
    EXPECT_EQ(currentIpu(View::Vznosy), april);
    EXPECT_EQ(table(TableId::OPU3).lookup(dataset::whereEqual("IPU", dataset::Value::integer(individual))).text("CSTATUS"), "E");
}

TEST_F(WindowChecksTest, OnThePayersPageTheRecordIsThePayerAndEnterMarksItsEdit) {
    start();
    clickPage(app::kPayerPage);
    shown.clear();
    run("ToolButtonCheck");
    EXPECT_THAT(texts(), ElementsAre(summary(3, 0)));
    EXPECT_THAT(listed(), ElementsAre(kRequired, kRequired, kRequired));
    auto* number = window->findChild<QLineEdit*>(QStringLiteral("ORegNom"));
    auto* code = window->findChild<QLineEdit*>(QStringLiteral("OUnn"));
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("ONaim"));
    auto* phone = window->findChild<QLineEdit*>(QStringLiteral("DBEditTELB"));
    EXPECT_EQ(base(number), kMaroon);
    EXPECT_EQ(base(code), kPink);
    EXPECT_EQ(base(name), kPink);
    EXPECT_EQ(base(phone), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(QApplication::focusWidget(), &list());

    clickLine(2);
    EXPECT_EQ(base(number), kPink);
    pressEnterInList();
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(base(name), kMaroon);
    EXPECT_EQ(textColour(name), QColor(Qt::white));

    // Esc in the panel closes it and the payer's edits are plain again.
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(base(name), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(base(code), QApplication::palette().color(QPalette::Base));
}

// A finding at a position of the payer's table marks the edit that shows
// that field; positions 13 and 16 have none.
TEST_F(WindowChecksTest, EachPositionOfThePayersTableMarksTheEditOfItsField) {
    start();
    clickPage(app::kPayerPage);
    const std::tuple<int, const char*, const char*> edits[] = {
        {0, "NKPL", "ORegNom"},        {1, "NKODUNN", "OUnn"},      {2, "CNPL", "ONaim"},
        {3, "NPACH", "ONoPach"},       {4, "CMRPUN", "DBEditGOR"},  {5, "CMRRAY", "DBEditRAY"},
        {6, "CMROBL", "DBEditOBL"},    {7, "CMRSTRAN", "DBEditSTRN"}, {8, "CPASNVYD", "DBEditPKV"},
        {9, "NPINDEX", "DBEditIND"},   {10, "CPADRES", "DBEditADDR"}, {11, "DPRI", "DBEditDPR"},
        {12, "NKVDP", "DBEditVD"},     {14, "TELOK", "DBEditTELOK"}, {15, "TELB", "DBEditTELB"},
    };
    app::ErrorPanel& errors = window->errorPanel();
    const QList<QLineEdit*> all = window->pages()->widget(app::kPayerPage)->findChildren<QLineEdit*>();
    const auto marked = [&] {
        std::vector<std::string> out;
        for (const QLineEdit* edit : all)
            if (base(edit) == kPink) out.push_back(edit->objectName().toStdString());
        return out;
    };
    for (const auto& [position, field, name] : edits) {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->property("field").toString(), QLatin1String(field)) << name;
        errors.markPayerField(position, false);
        EXPECT_THAT(marked(), ElementsAre(name)) << position;
        errors.clearPayerMarks();
    }
    for (int position : {13, 16}) {
        errors.markPayerField(position, false);
        EXPECT_THAT(marked(), ::testing::IsEmpty()) << position;
    }
}

// Esc closes the panel from anywhere in the window, unless the focused
// control has a use for it.
TEST_F(WindowChecksTest, EscOutsideThePanelClosesItUnlessTheFocusedControlTakesTheKey) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, checks_test::pu1({{"CDTEL", checks_test::text("12")}}));
    run("N6");
    ASSERT_TRUE(panel().isVisible());

    // A cell editor drops what was typed and the panel stays.
    clickCell(grid(GridId::PU1), "CFZL");
    QTest::keyClick(grid(GridId::PU1), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(grid(GridId::PU1)->isAncestorOf(editor));
    ASSERT_NE(editor, grid(GridId::PU1)->viewport());
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(grid(GridId::PU1)->indexWidget(grid(GridId::PU1)->currentIndex()), nullptr);

    // The grid itself has none.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(window->findings().list().empty());
}

TEST_F(WindowChecksTest, AfterThePanelIsClosedAFieldExitFindingColoursOnlyItsOwnCell) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, person(1, {{"CIZL", dataset::Value()}}));
    add(View::PU1, person(2, {}));
    run("N6");
    ASSERT_EQ(view(View::PU1).recNo(), 0);
    ASSERT_EQ(cellColour(GridId::PU1, "CIZL"), kMaroon);
    QTest::mouseClick(panel().findChild<QPushButton*>(QStringLiteral("FrameErr1BitBtn1")), Qt::LeftButton);
    ASSERT_FALSE(panel().isVisible());

    ASSERT_OK(view(View::PU1).last());
    clickCell(grid(GridId::PU1), "CFZL");
    window->operationalControlAction()->setChecked(true);
    shown.clear();
    typeCell(grid(GridId::PU1), "CFZL", QStringLiteral("И"));
    QTest::keyClick(grid(GridId::PU1), Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_THAT(texts(), ElementsAre(kTooShort));
    EXPECT_FALSE(panel().isVisible());
    // Held in its cell, which, seen without the focus's frame, is maroon.
    grid(GridId::PU1)->clearFocus();
    EXPECT_EQ(cellColour(GridId::PU1, "CFZL"), kMaroon);
    EXPECT_EQ(cellColour(GridId::PU1, "CFZL", 0), cellColour(GridId::PU1, "COZL", 0));
    EXPECT_EQ(cellColour(GridId::PU1, "CIZL", 0), cellColour(GridId::PU1, "COZL", 0));
}

TEST_F(WindowChecksTest, ACheckThatFindsNothingClosesThePanelAndSumsUpTwoZeros) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, checks_test::pu1({{"CDTEL", checks_test::text("12")}}));
    run("N1");
    ASSERT_TRUE(panel().isVisible());

    ASSERT_OK(view(View::PU1).edit());
    ASSERT_OK(view(View::PU1).setValue("CDTEL", dataset::Value()));
    shown.clear();
    run("N3");
    EXPECT_THAT(texts(), ElementsAre(summary(0, 0)));
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(view(View::PU1).state() == dataset::State::Browse);
}

TEST_F(WindowChecksTest, OnThePacksPageTheToolButtonChecksThePacksDocumentsAndTheDocumentCommandNothing) {
    start();
    addPack("ПУ-1", checks_test::lastYear().c_str());
    dataset::Table& archived = table(TableId::APU1);
    ASSERT_OK(archived.append());
    for (const auto& [column, value] : checks_test::pu1({{"CDTEL", checks_test::text("12")}}))
        ASSERT_OK(archived.setValue(column, value));
    ASSERT_OK(archived.post());
    add(View::PU1, checks_test::pu1({{"CIZL", dataset::Value()}}));  // the working set's, not looked at
    action("MArxiv")->trigger();
    ASSERT_EQ(window->pages()->currentIndex(), app::kPacksPage);
    shown.clear();

    run("ToolButtonCheck");
    EXPECT_THAT(texts(), ElementsAre(summary(1, 0)));
    EXPECT_THAT(listed(), ElementsAre(kTooShort));
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu1Page);

    clickPage(app::kPacksPage);
    shown.clear();
    run("N2");
    EXPECT_THAT(texts(), ElementsAre(summary(0, 0)));
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(WindowChecksTest, OperationalControlIsBackOnAfterTheCheckAndNoFieldMessageCame) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, person(1, {{"CFZL", dataset::Value()}}));
    add(View::PU1, person(2, {{"CDTEL", checks_test::text("12")}}));
    window->operationalControlAction()->setChecked(true);
    clickCell(grid(GridId::PU1), "CFZL");
    shown.clear();
    run("N6");
    EXPECT_THAT(texts(), ElementsAre(summary(2, 0)));
    EXPECT_TRUE(window->operationalControlAction()->isChecked());
}

// Posting a new ПУ-3 gives it its month rows, and new rows close the panel
// and empty the lists: it is posted before anything is found.
TEST_F(WindowChecksTest, ANewIndividualStillBeingEnteredIsPostedBeforeTheFindingsOfTheOtherForms) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, person(1, {{"CDTEL", checks_test::text("12")}}));
    dataset::Table& individuals = view(View::PU3);
    ASSERT_OK(individuals.append());
    for (const auto& [column, value] : checks_test::pu3()) ASSERT_OK(individuals.setValue(column, value));
    shown.clear();

    run("N3");
    EXPECT_THAT(listed(), ElementsAre(kTooShort));
    EXPECT_EQ(individuals.state(), dataset::State::Browse);
    EXPECT_EQ(table(TableId::OVznosy).count(dataset::whereEqual("IPU3", individuals.value("IPU")), dataset::Scope::AllRows), 12);
}

// The pass keeps the grids still until it ends: what the user was typing
// into a cell is posted and checked first, and the grid shows it after.
TEST_F(WindowChecksTest, WhatIsBeingTypedInTheGridIsCheckedByThePassAndShownAfterIt) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, person(1, {{"CFZL", checks_test::text("ИВАНОВ")}}));
    app::DataGrid* g = grid(GridId::PU1);
    clickCell(g, "CDTEL");
    QTest::keyClick(g, Qt::Key_F2);
    typeKeys(g, QStringLiteral("12"));
    shown.clear();

    run("N3");
    EXPECT_THAT(listed(), ElementsAre(kTooShort));
    dataset::Table& documents = view(View::PU1);
    EXPECT_EQ(documents.state(), dataset::State::Browse);
    EXPECT_EQ(text(documents, "CDTEL"), "12");
    const QModelIndex cell = g->tableModel()->index(g->tableModel()->currentRow(),
                                                    g->tableModel()->modelColumn(documents.columnIndex("CDTEL")));
    EXPECT_EQ(g->model()->data(cell).toString(), QStringLiteral("12"));
}

// The pass lets the window system's events through to keep the progress
// window painted; a request to close the window among them must not close
// the tables under it.
TEST_F(WindowChecksTest, ARequestToCloseTheWindowDuringAPassIsRefused) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, person(1, {{"CFZL", checks_test::text("АБРАМОВ")}, {"CDTEL", checks_test::text("12")}}));
    add(View::PU1, person(2, {{"CFZL", checks_test::text("БОРИСОВ")}, {"CDTEL", checks_test::text("12")}}));
    shown.clear();
    QMetaObject::invokeMethod(window.get(), &QWidget::close, Qt::QueuedConnection);
    run("N6");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(table(TableId::OPU1).isOpen());
    EXPECT_THAT(texts(), ElementsAre(summary(2, 0)));
}

// A pass that a table stops keeps what it found before the stop; an open
// panel then lists exactly that, with no line chosen, so that each line
// leads to its own finding.
TEST_F(WindowChecksTest, APassStoppedByATableListsWhatItFoundBeforeTheStop) {
    start();
    clickPage(app::kPu1Page);
    const auto first = add(View::PU1, person(1, {{"CFZL", checks_test::text("АБРАМОВ")}}));
    add(View::PU1, person(2, {{"CFZL", checks_test::text("БОРИСОВ")}, {"CDTEL", checks_test::text("12")}}));
    add(View::PU1, person(3, {{"CFZL", checks_test::text("ВАСИЛЬЕВ")}, {"CIZL", dataset::Value()}}));
    run("N6");
    ASSERT_THAT(listed(), ElementsAre(kTooShort, kRequired));

    // The first questionnaire loses its name, and its new status cannot be
    // written.
    dataset::Table& documents = view(View::PU1);
    ASSERT_OK(documents.first());
    ASSERT_OK(documents.edit());
    ASSERT_OK(documents.setValue("CIZL", dataset::Value()));
    ASSERT_OK(documents.post());
    const auto guard = documents.events().beforePost;
    documents.events().beforePost = [first, guard](dataset::Table& t) {
        if (t.value("IPU").asInteger() == first) return dataset::Status::failed("Запись не сохранена.");
        return guard ? guard(t) : dataset::Status::done();
    };
    shown.clear();
    run("N6");
    documents.events().beforePost = guard;
    EXPECT_THAT(texts(), ElementsAre("Запись не сохранена."));
    ASSERT_TRUE(panel().isVisible());
    EXPECT_THAT(listed(), ElementsAre(kRequired));
    EXPECT_EQ(list().currentRow(), -1);

    ASSERT_OK(documents.last());
    clickLine(0);
    EXPECT_EQ(currentIpu(View::PU1), first);
    EXPECT_EQ(selectedColumn(GridId::PU1), position(View::PU1, "CIZL"));
}

// The document formation clears the findings for its payer's check; stopped
// for want of documents, it leaves no line of the check before it.
TEST_F(WindowChecksTest, MakingDocumentsWithNothingToMakeLeavesNoLineOfTheCheckBefore) {
    start();
    clickPage(app::kPayerPage);
    run("N1");
    ASSERT_EQ(list().rowCount(), 3);

    dataset::Table& payer = table(TableId::OSV);
    ASSERT_OK(payer.edit());
    for (const auto& [column, value] : pack_test::clean::payer()) ASSERT_OK(payer.setValue(column, value));
    ASSERT_OK(payer.post());
    shown.clear();
    run("MForm");
    EXPECT_THAT(texts(), ElementsAre("Не обнаружено ни одной записи для формирования."));
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_EQ(base(window->findChild<QLineEdit*>(QStringLiteral("ORegNom"))),
              QApplication::palette().color(QPalette::Base));
}

// In the window as it first opens, on every page and in card mode too.
TEST_F(WindowChecksTest, TheSplitterKeepsThePanelBetween40And150PixelsHigh) {
    start();
    ASSERT_EQ(window->size(), QSize(1000, 700));
    clickPage(app::kPayerPage);
    run("N1");
    ASSERT_TRUE(panel().isVisible());
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("SplitterErr"));
    QSplitterHandle* handle = splitter->handle(1);
    const auto drag = [&](int dy) {
        const QPoint at = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseMove(handle, at + QPoint(0, dy));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(0, dy));
        QApplication::processEvents();
    };
    for (const bool cards : {false, true}) {
        if (cards) action("ToolButtonCard")->trigger();
        for (const int page : {app::kPayerPage, app::kPu1Page, app::kPu2Page, app::kPu3Page}) {
            SCOPED_TRACE(testing::Message() << "page " << page << (cards ? ", cards" : ""));
            window->pages()->setCurrentIndex(page);
            QApplication::processEvents();
            ASSERT_TRUE(panel().isVisible());
            drag(-400);
            EXPECT_EQ(panel().height(), 150);
            drag(400);
            EXPECT_EQ(panel().height(), 40);
        }
    }
}

TEST_F(WindowChecksTest, ANewRecordClosesThePanelAndForgetsTheFindings) {
    start();
    clickPage(app::kPu1Page);
    add(View::PU1, checks_test::pu1({{"CDTEL", checks_test::text("12")}}));
    run("N6");
    ASSERT_TRUE(panel().isVisible());
    ASSERT_OK(view(View::PU1).append());
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(window->findings().list().empty());
    ASSERT_OK(view(View::PU1).cancel());
}

}  // namespace
}  // namespace window_test
