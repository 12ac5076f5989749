// Operational control as a user meets it: with "Оперативный контроль" down
// a card field or a grid column left with a wrong value shows its findings
// in boxes, in order, and holds the user in the field, the column or the
// record; a warning lets the user go on; with the button up the library is
// not called at all. A new record still being entered can always be left,
// and the rows follow their document wherever the user stood.
#include <gmock/gmock.h>

#include <QLineEdit>

#include "app/query_grid.h"
#include "cards/document_cards.h"
#include "checks/finding_lists.h"
#include "checks_documents.h"
#include "field_checks/operational_control.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using Nav = app::RecordNavigator;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kBadCharacters = "Ошибка Ошибка:Данное  содержит недопустимые символы";
const std::string kTooShort = "Ошибка Ошибка:Данное  содержит слишком мало символов";
const std::string kOlderThan100 = "Предупреждение Предупреждение:Возраст застрахованного лица более 100 лет";

class WindowControlTest : public WindowFixture {
protected:
    void operationalControl(bool down) {
        if (window->operationalControl() != down) action("ToolButtonOper")->trigger();
        ASSERT_EQ(window->operationalControl(), down);
    }
    int libraryCalls() { return window->fieldChecks().libraryCalls(); }
    // The boxes shown, each "caption text".
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& m : shown) out.push_back(m.caption + " " + m.text);
        return out;
    }
    // Retypes a card's edit as a user does and leaves it with Tab.
    static void retype(QWidget* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        typeKeys(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    void key(app::DataGrid* g, Qt::Key k) {
        QTest::keyClick(keyTarget(g), k);
        QApplication::processEvents();
    }
    int column(app::DataGrid* g, const char* name) const { return g->table()->columnIndex(name); }
    std::string ipuText(const dataset::Table& t) const { return std::to_string(t.value("IPU").asInteger()); }
    static std::int64_t ipuOf(const dataset::Table& t) { return t.value("IPU").asInteger(); }
    // The surnames a grid shows, row by row.
    static std::vector<std::string> surnames(const app::DataGrid* g) {
        const dataset::TableModel* model = g->tableModel();
        const int at = model->modelColumn(g->table()->columnIndex("CFZL"));
        std::vector<std::string> out;
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(model->index(row, at).data().toString().toStdString());
        return out;
    }
    void clickSurname(app::DataGrid* g, int row) {
        const QModelIndex cell = g->tableModel()->index(row, g->tableModel()->modelColumn(column(g, "CFZL")));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        QApplication::processEvents();
    }
};

TEST_F(WindowControlTest, WithTheButtonUpNothingIsCheckedOrRefusedAndTheLibraryIsNotCalled) {
    start();
    add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text("A")}}));
    add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text("Б")}}));
    ASSERT_OK(view(View::PU1).first());
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    clickCell(g, "CFZL");
    key(g, Qt::Key_Right);
    EXPECT_EQ(g->selectedColumn(), column(g, "CIZL"));
    key(g, Qt::Key_Down);
    EXPECT_EQ(view(View::PU1).recNo(), 1);

    action("ToolButtonCard")->trigger();
    retype(window->pu1Card()->control(1), QStringLiteral("Я"));
    EXPECT_EQ(QApplication::focusWidget(), window->pu1Card()->control(2));
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_EQ(libraryCalls(), 0);
}

// The boxes are the program's own: the focus that each box takes and gives
// back starts no check of another field, and the user is back in the field
// once the last box has closed.
TEST_F(WindowControlTest, ACardFieldLeftWithErrorsShowsEachInABoxAndKeepsTheUserThere) {
    start();
    const auto key = add(View::PU1, checks_test::pu1());
    clickPage(app::kPu1Page);
    action("ToolButtonCard")->trigger();
    cards::Pu1Card& card = *window->pu1Card();
    card.control(1)->setFocus();
    operationalControl(true);
    realBoxes = true;

    retype(card.control(1), QStringLiteral("A"));
    EXPECT_THAT(boxes(), ElementsAre(kBadCharacters, kTooShort));
    EXPECT_EQ(QApplication::focusWidget(), card.control(1));
    EXPECT_EQ(libraryCalls(), 1);
    EXPECT_EQ(window->findings().list().back().position->text(), std::to_string(key) + ":1<1>-1");

    // Put right, the field lets the user go; every leaving is checked.
    shown.clear();
    retype(card.control(1), QStringLiteral("ИВАНОВ"));
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_EQ(QApplication::focusWidget(), card.control(2));
    EXPECT_EQ(libraryCalls(), 2);

    // Switching operational control off lets the user out of a wrong field.
    retype(card.control(1), QStringLiteral("A"));
    EXPECT_EQ(QApplication::focusWidget(), card.control(1));
    const int calls = libraryCalls();
    action("ToolButtonOper")->trigger();
    EXPECT_EQ(QApplication::focusWidget(), card.control(1));
    QTest::keyClick(card.control(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card.control(2));
    EXPECT_EQ(libraryCalls(), calls);
}

TEST_F(WindowControlTest, AWarningIsShownAndTheUserGoesOn) {
    start();
    add(View::PU1, checks_test::pu1());
    clickPage(app::kPu1Page);
    action("ToolButtonCard")->trigger();
    operationalControl(true);
    cards::Pu1Card& card = *window->pu1Card();
    retype(card.control(6), QStringLiteral("01011850"));  // the date of birth
    EXPECT_THAT(boxes(), ElementsAre(kOlderThan100));
    EXPECT_EQ(QApplication::focusWidget(), card.control(5));  // next in the tab order
    EXPECT_FALSE(window->findings().errorFound());
}

TEST_F(WindowControlTest, TheHiringCardChecksItsTypePhoneAndFillingDateLikeItsGrid) {
    start();
    const auto key = add(View::PU2, checks_test::pu2());
    clickPage(app::kPu2Page);
    action("ToolButtonCard")->trigger();
    cards::Pu2Card& card = *window->pu2Card();
    card.control(3)->setFocus();
    operationalControl(true);

    retype(card.control(3), QStringLiteral("12"));
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(QApplication::focusWidget(), card.control(3));
    EXPECT_EQ(window->findings().list().back().position->text(), std::to_string(key) + ":3<2>-1");

    shown.clear();
    retype(card.control(3), QStringLiteral("2001122"));
    retype(card.control(4), QStringLiteral("01012099"));  // the filling date, after today
    EXPECT_THAT(boxes(), ElementsAre("Ошибка Ошибка:Значение даты  больше текущей даты"));
    EXPECT_EQ(QApplication::focusWidget(), card.control(4));
    EXPECT_EQ(libraryCalls(), 3);
}

TEST_F(WindowControlTest, AGridKeepsTheUserInAColumnAndOnARecordWhoseCellHasAnError) {
    start();
    add(View::PU1, checks_test::pu1());
    add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text("ПЕТРОВ")}}));
    dataset::Table& t = view(View::PU1);
    ASSERT_OK(t.first());
    const std::string first = ipuText(t);
    clickPage(app::kPu1Page);
    operationalControl(true);
    realBoxes = true;
    app::DataGrid* g = grid(GridId::PU1);

    typeCell(g, "CFZL", QStringLiteral("И"));
    EXPECT_THAT(shown, IsEmpty());  // Enter hands the text over and stays
    key(g, Qt::Key_Right);
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(g->selectedColumn(), column(g, "CFZL"));
    EXPECT_EQ(t.state(), dataset::State::Edit);

    // Down posts the record, shows the finding once and stays on it.
    shown.clear();
    key(g, Qt::Key_Down);
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(t.state(), dataset::State::Browse);
    EXPECT_EQ(ipuText(t), first);
    EXPECT_EQ(g->tableModel()->currentRow(), t.recNo());
    EXPECT_EQ(text(t, "CFZL"), "И");
    clickCell(g, "CIZL");  // a click on another column is judged alike
    EXPECT_EQ(g->selectedColumn(), column(g, "CFZL"));
    EXPECT_EQ(shown.size(), 2u);

    // Put right, the user goes on.
    shown.clear();
    typeCell(g, "CFZL", QStringLiteral("ЯКОВЛЕВ"));
    key(g, Qt::Key_Right);
    EXPECT_EQ(g->selectedColumn(), column(g, "CIZL"));
    key(g, Qt::Key_Down);
    EXPECT_EQ(text(t, "CFZL"), "ПЕТРОВ");
    EXPECT_THAT(shown, IsEmpty());
}

// The post that the refused move makes sorts the record to another row:
// the finding is shown once, and the highlighted cell is where the record
// now stands, so that what the user types next goes into the record they
// see.
TEST_F(WindowControlTest, ARefusedMoveAfterThePostSortedTheRecordShowsOneBoxAndTheHighlightFollowsIt) {
    start();
    add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text("ИВАНЕНКО")}}));
    add(View::PU1, checks_test::pu1());
    add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text("ПЕТРОВ")}}));
    dataset::Table& t = view(View::PU1);
    ASSERT_OK(t.first());
    clickPage(app::kPu1Page);
    operationalControl(true);
    realBoxes = true;
    app::DataGrid* g = grid(GridId::PU1);
    const int surname = g->tableModel()->modelColumn(column(g, "CFZL"));
    const QModelIndex ivanov = g->tableModel()->index(1, surname);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(ivanov).center());
    ASSERT_EQ(text(t, "CFZL"), "ИВАНОВ");
    const std::string moved = ipuText(t);

    typeKeys(g, QStringLiteral("а"));
    key(g, Qt::Key_Return);
    key(g, Qt::Key_Down);
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(ipuText(t), moved);
    EXPECT_EQ(text(t, "CFZL"), "А");
    EXPECT_EQ(t.shownCurrentRow(), 0);
    EXPECT_EQ(g->currentIndex(), g->tableModel()->index(0, surname));
    const QModelIndexList highlighted = g->selectionModel()->selectedIndexes();
    EXPECT_TRUE(highlighted.contains(g->currentIndex()));
    for (const QModelIndex& cell : highlighted) EXPECT_EQ(cell.row(), 0);

    shown.clear();
    typeKeys(g, QStringLiteral("ЯКОВЛЕВ"));
    key(g, Qt::Key_Return);
    EXPECT_EQ(ipuText(t), moved);
    EXPECT_EQ(text(t, "CFZL"), "ЯКОВЛЕВ");
    EXPECT_EQ(g->tableModel()->index(1, surname).data().toString(), QStringLiteral("ИВАНЕНКО"));
    EXPECT_THAT(shown, IsEmpty());
}

TEST_F(WindowControlTest, ANewRecordStillBeingEnteredCanAlwaysBeLeft) {
    start();
    add(View::PU1, checks_test::pu1());
    clickPage(app::kPu1Page);
    operationalControl(true);
    app::DataGrid* g = grid(GridId::PU1);
    dataset::Table& t = view(View::PU1);
    press(Nav::Insert);
    typeCell(g, "CFZL", QStringLiteral("И"));
    key(g, Qt::Key_Right);  // its columns are checked like any other's
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(t.state(), dataset::State::Insert);

    shown.clear();
    key(g, Qt::Key_Down);
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_EQ(t.state(), dataset::State::Browse);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(text(t, "CFZL"), "ИВАНОВ");
}

TEST_F(WindowControlTest, WithThePacksGridCurrentOrTheButtonUpNoRecordIsHeld) {
    start();
    add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text("И")}}));
    add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text("ЯКОВЛЕВ")}}));
    clickPage(app::kPu1Page);
    operationalControl(true);
    app::DataGrid* g = grid(GridId::PU1);
    dataset::Table& t = view(View::PU1);
    ASSERT_OK(t.first());
    clickCell(g, "CFZL");

    window->setCurrentGrid(grid(GridId::Pach));
    EXPECT_OK(t.next());
    ASSERT_OK(t.first());
    window->setCurrentGrid(g);
    EXPECT_TRUE(t.next().isRefused());
    operationalControl(false);
    key(g, Qt::Key_Down);
    EXPECT_EQ(text(t, "CFZL"), "ЯКОВЛЕВ");
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
}

// Entering another grid checks nothing; the movement rows follow the
// document the user moves to, whatever their own current cell holds.
TEST_F(WindowControlTest, TheMovementRowsFollowTheDocumentTheUserMovesTo) {
    start();
    add(View::PU2, checks_test::pu2());
    add(View::Dvig, checks_test::movement({{"CFZL", checks_test::text("1")}}));
    add(View::PU2, checks_test::pu2({{"CTIPF", checks_test::text("К")}}));
    add(View::Dvig, checks_test::movement({{"CFZL", checks_test::text("СИДОРОВ")}}));
    ASSERT_OK(view(View::PU2).first());
    clickPage(app::kPu2Page);
    operationalControl(true);
    clickCell(grid(GridId::Dvig), "CFZL");
    ASSERT_EQ(text(view(View::Dvig), "CFZL"), "1");

    app::DataGrid* headers = grid(GridId::PU2);
    const QModelIndex second = headers->tableModel()->index(1, 0);
    QTest::mouseClick(headers->viewport(), Qt::LeftButton, {}, headers->visualRect(second).center());
    QApplication::processEvents();
    EXPECT_EQ(view(View::PU2).recNo(), 1);
    EXPECT_EQ(text(view(View::Dvig), "CFZL"), "СИДОРОВ");
    EXPECT_EQ(grid(GridId::Dvig)->tableModel()->rowCount(), 1);
    EXPECT_THAT(shown, IsEmpty());
}

// A record that the post of a refused move takes out of the quick search is
// held as any other: one box, and the user stays on it, shown with what was
// typed, to put it right. Put right, it leaves the search as every record
// posted without the letters searched for does.
TEST_F(WindowControlTest, UnderAQuickSearchARecordThatLeavesTheSearchIsHeldOnAnError) {
    start();
    std::vector<std::int64_t> ipu;
    for (const char* surname : {"ИВАНОВ", "ИВАНОВ", "ПЕТРОВА", "ПЕТРОВА", "СИДОРОВ", "СИДОРОВ"})
        ipu.push_back(add(View::PU1, checks_test::pu1({{"CFZL", checks_test::text(surname)}})));
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    dataset::Table& t = view(View::PU1);
    clickCell(g, "CFZL");
    window->quickSearch()->setFocus();
    typeKeys(window->quickSearch(), QStringLiteral("и"));
    ASSERT_THAT(surnames(g), ElementsAre("ИВАНОВ", "ИВАНОВ"));
    operationalControl(true);
    realBoxes = true;

    clickSurname(g, 0);
    ASSERT_EQ(ipuOf(t), ipu[0]);
    typeKeys(g, QStringLiteral("а"));
    key(g, Qt::Key_Down);
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(t.state(), dataset::State::Browse);  // posted before the move was judged
    EXPECT_EQ(ipuOf(t), ipu[0]);
    EXPECT_EQ(text(t, "CFZL"), "А");
    EXPECT_THAT(surnames(g), ElementsAre("А", "ИВАНОВ"));
    EXPECT_EQ(g->currentIndex(), g->tableModel()->index(0, g->tableModel()->modelColumn(column(g, "CFZL"))));
    EXPECT_EQ(recordCountShown(), "Записей: 2");

    shown.clear();
    key(g, Qt::Key_Down);  // held again, as often as the user tries
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(ipuOf(t), ipu[0]);

    shown.clear();
    typeKeys(g, QStringLiteral("ПЕТРОВ"));
    key(g, Qt::Key_Down);
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_THAT(surnames(g), ElementsAre("ИВАНОВ"));
    EXPECT_EQ(recordCountShown(), "Записей: 1");
    EXPECT_EQ(ipuOf(t), ipu[1]);
    EXPECT_EQ(g->currentIndex().row(), 0);
    const dataset::RowRef corrected =
        t.lookup(dataset::whereEqual("IPU", dataset::Value::integer(ipu[0])), dataset::Scope::AllRows);
    ASSERT_TRUE(corrected);
    EXPECT_EQ(codec::toUtf8(corrected.text("CFZL")), "ПЕТРОВ");
}

// The movement rows under a query by example: a row that leaves the query
// with a wrong surname holds the user on it alike.
TEST_F(WindowControlTest, UnderAQueryAMovementRowThatLeavesTheQueryIsHeldOnAnError) {
    start();
    add(View::PU2, checks_test::pu2());
    std::vector<std::int64_t> ipu;
    for (const char* surname : {"ПЕТРОВ", "ПЕТРОВ", "СИДОРОВ"})
        ipu.push_back(add(View::Dvig, checks_test::movement({{"CFZL", checks_test::text(surname)}})));
    clickPage(app::kPu2Page);
    app::DataGrid* rows = grid(GridId::Dvig);
    clickCell(rows, "CFZL");
    action("ToolButtonZapros")->trigger();
    QApplication::processEvents();
    auto* query = window->findChild<app::QueryGrid*>(QStringLiteral("QueryGrid"));
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(rows->tableModel()->modelColumn(column(rows, "CFZL")), 0);  // the entry the query starts in
    typeKeys(query, QStringLiteral("п"));
    action("ToolButtonGoZ")->trigger();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->currentGrid(), rows);
    ASSERT_THAT(surnames(rows), ElementsAre("ПЕТРОВ", "ПЕТРОВ"));
    operationalControl(true);
    realBoxes = true;

    dataset::Table& t = view(View::Dvig);
    clickSurname(rows, 0);
    ASSERT_EQ(ipuOf(t), ipu[0]);
    typeKeys(rows, QStringLiteral("а"));
    key(rows, Qt::Key_Down);
    EXPECT_THAT(boxes(), ElementsAre(kTooShort));
    EXPECT_EQ(ipuOf(t), ipu[0]);
    EXPECT_EQ(text(t, "CFZL"), "А");
    EXPECT_THAT(surnames(rows), ElementsAre("А", "ПЕТРОВ"));
    EXPECT_EQ(rows->currentIndex().row(), 0);
}


// The ПУ-3 card and its service-period rows: a wrong insurance number holds
// the user in the card's field; a wrong start of a period, in the row
// grid's column, each finding at the row of its document.
TEST_F(WindowControlTest, TheIndividualCardAndItsServiceRowsHoldTheUserOnAnError) {
    start();
    const auto document = add(View::PU3, checks_test::pu3());
    const auto row = add(View::Staj, checks_test::service());
    clickPage(app::kPu3Page);
    operationalControl(true);

    app::DataGrid* rows = grid(GridId::Staj);
    const QString start = QString::fromStdString(text(view(View::Staj), "DNPRAB")).remove('/');
    typeCell(rows, "DNPRAB", QStringLiteral("01011990"));
    key(rows, Qt::Key_Right);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().caption, "Ошибка");
    EXPECT_EQ(rows->selectedColumn(), column(rows, "DNPRAB"));
    EXPECT_EQ(window->findings().list().back().position->text(),
              std::to_string(row) + ":0<31>" + std::to_string(document));

    shown.clear();
    typeCell(rows, "DNPRAB", start);
    key(rows, Qt::Key_Right);
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_EQ(rows->selectedColumn(), column(rows, "DNKRAB"));

    action("ToolButtonCard")->trigger();
    cards::Pu3Card& card = *window->pu3Card();
    retype(card.control(1), QStringLiteral("123"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(QApplication::focusWidget(), card.control(1));
    EXPECT_EQ(window->findings().list().back().position->text(), std::to_string(document) + ":1<3>-1");
}

}  // namespace
}  // namespace window_test
