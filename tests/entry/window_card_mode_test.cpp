// "Режим карточка" as a user meets it: the cards stand in the header grids'
// place on all three document pages at once, the row grids and the ПУ-3
// page control of rows move into the cards' lower panels and back, the
// focus stays in a row grid that had it, and the cards and grids take over
// each other's field and column.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QScrollArea>

#include "cards/document_cards.h"
#include "field_checks/operational_control.h"
#include "window_fixture.h"

namespace window_test {
namespace {

class WindowCardModeTest : public WindowFixture {
protected:
    QWidget* child(const char* name) const { return window->findChild<QWidget*>(QString::fromLatin1(name)); }
    static bool inside(const QWidget* parent, const QWidget* w) { return parent->isAncestorOf(w); }
    void cardMode() {
        action("ToolButtonCard")->trigger();
        QApplication::processEvents();
    }
    void documents() {
        for (View v : {View::PU1, View::PU2, View::PU3}) {
            ASSERT_OK(view(v).append());
            ASSERT_OK(view(v).post());
        }
        ASSERT_OK(view(View::Dvig).append());
        ASSERT_OK(view(View::Dvig).post());
        ASSERT_OK(view(View::Staj).append());
        ASSERT_OK(view(View::Staj).post());
    }
};

TEST_F(WindowCardModeTest, TheRowGridsMoveIntoTheCardsOfAllThreePagesAndBack) {
    start();
    documents();
    clickPage(app::kPu2Page);
    QWidget* rowPages = child("PageControlPU3");
    cardMode();
    EXPECT_TRUE(inside(window->pu2Card()->bottomPanel(), grid(GridId::Dvig)));
    EXPECT_TRUE(inside(window->pu3Card()->bottomPanel(), rowPages));
    EXPECT_TRUE(window->pu2Card()->isVisible());
    EXPECT_TRUE(grid(GridId::Dvig)->isVisible());
    EXPECT_FALSE(grid(GridId::PU2)->isVisible());
    clickPage(app::kPu3Page);
    EXPECT_TRUE(window->pu3Card()->isVisible());
    EXPECT_TRUE(grid(GridId::Staj)->isVisible());
    EXPECT_FALSE(grid(GridId::PU3)->isVisible());
    clickPage(app::kPu1Page);
    EXPECT_TRUE(window->pu1Card()->isVisible());
    EXPECT_FALSE(child("Panel1")->isVisible());
    EXPECT_FALSE(child("Panel2")->isVisible());

    cardMode();
    EXPECT_TRUE(grid(GridId::PU1)->isVisible());
    EXPECT_TRUE(child("Panel2")->isVisible());
    EXPECT_FALSE(child("ScrollPU1")->isVisible());
    EXPECT_TRUE(inside(child("PanelPU2A"), grid(GridId::Dvig)));
    EXPECT_TRUE(inside(child("PanelPU3A"), rowPages));
    clickPage(app::kPu2Page);
    EXPECT_FALSE(window->pu2Card()->isVisible());
    EXPECT_TRUE(grid(GridId::PU2)->isVisible());
    EXPECT_TRUE(grid(GridId::Dvig)->isVisible());
}

TEST_F(WindowCardModeTest, ARowGridThatHadTheFocusKeepsItAcrossTheSwitch) {
    start();
    documents();
    clickPage(app::kPu2Page);
    clickCell(grid(GridId::Dvig), "CNZL");
    cardMode();
    EXPECT_TRUE(grid(GridId::Dvig)->hasFocus());
    EXPECT_TRUE(inside(window->pu2Card(), grid(GridId::Dvig)));
    cardMode();
    EXPECT_TRUE(grid(GridId::Dvig)->hasFocus());

    clickPage(app::kPu3Page);
    clickCell(grid(GridId::Staj), "KVD");
    cardMode();
    EXPECT_TRUE(grid(GridId::Staj)->hasFocus());
    cardMode();
    EXPECT_TRUE(grid(GridId::Staj)->hasFocus());
}

// The switch moves a row grid and gives it the focus: it stays on the row
// and the column the user chose.
TEST_F(WindowCardModeTest, ARowGridKeepsItsRowAndColumnAcrossTheSwitch) {
    start();
    documents();
    ASSERT_OK(view(View::Dvig).append());
    ASSERT_OK(view(View::Dvig).post());
    clickPage(app::kPu2Page);
    app::DataGrid* dvig = grid(GridId::Dvig);
    const int surname = view(View::Dvig).columnIndex("CFZL");
    const QModelIndex second = dvig->tableModel()->index(1, dvig->tableModel()->modelColumn(surname));
    QTest::mouseClick(dvig->viewport(), Qt::LeftButton, {}, dvig->visualRect(second).center());
    ASSERT_EQ(dvig->currentIndex(), second);
    for (const char* mode : {"card", "grid", "card"}) {
        cardMode();
        EXPECT_EQ(dvig->currentIndex(), second) << mode;
        EXPECT_EQ(dvig->selectedColumn(), surname) << mode;
        EXPECT_EQ(view(View::Dvig).recNo(), 1) << mode;
        EXPECT_TRUE(dvig->hasFocus()) << mode;
    }
}

// The card's field of the grid's selected column takes the focus, and the
// grid comes back on the column of the field entered last, whatever the
// hidden period dates before it.
TEST_F(WindowCardModeTest, TheCardAndTheGridTakeOverEachOthersFieldAndColumn) {
    start();
    documents();
    clickPage(app::kPu2Page);
    clickCell(grid(GridId::PU2), "CTELNAN");
    cardMode();
    EXPECT_EQ(QApplication::focusWidget(), window->pu2Card()->control(3));
    window->pu2Card()->control(4)->setFocus();  // the filling date
    QApplication::processEvents();
    cardMode();
    EXPECT_EQ(grid(GridId::PU2)->selectedColumn(), view(View::PU2).columnIndex("DDOC"));
    EXPECT_TRUE(grid(GridId::PU2)->hasFocus());

    clickPage(app::kPu3Page);
    clickCell(grid(GridId::PU3), "DDOG");
    cardMode();
    EXPECT_EQ(QApplication::focusWidget(), window->pu3Card()->control(7));
    window->pu3Card()->control(12)->setFocus();  // the year
    QApplication::processEvents();
    cardMode();
    EXPECT_EQ(grid(GridId::PU3)->selectedColumn(), view(View::PU3).columnIndex("GOD"));
}

// The switch moves the focus itself: it leaves no field as the user does.
TEST_F(WindowCardModeTest, TheSwitchChecksNoFieldWithOperationalControlOn) {
    start();
    ASSERT_OK(view(View::PU1).append());
    ASSERT_OK(view(View::PU1).setValue("CFZL", dataset::Value::text("A")));
    ASSERT_OK(view(View::PU1).post());
    clickPage(app::kPu1Page);
    clickCell(grid(GridId::PU1), "CFZL");
    action("ToolButtonOper")->trigger();
    cardMode();
    EXPECT_EQ(QApplication::focusWidget(), window->pu1Card()->control(1));
    cardMode();
    EXPECT_TRUE(grid(GridId::PU1)->hasFocus());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(window->fieldChecks().libraryCalls(), 0);
}


// The searches act on grids: the cards take them away and give them back;
// the grid comes back on the home phone's column when its edit was entered
// last.
TEST_F(WindowCardModeTest, TheCardsTakeTheSearchesAwayAndTheGridComesBackOnTheFieldEnteredLast) {
    start();
    documents();
    clickPage(app::kPu1Page);
    const app::Tool searches[] = {app::Tool::Query, app::Tool::RunQuery, app::Tool::QuickSearch};
    for (app::Tool t : searches) ASSERT_TRUE(window->tools().isEnabled(t));
    cardMode();
    for (app::Tool t : searches) EXPECT_FALSE(window->tools().isEnabled(t));
    EXPECT_FALSE(window->quickSearch()->isEnabled());
    window->pu1Card()->control(19)->setFocus();  // "дом."
    QApplication::processEvents();
    cardMode();
    for (app::Tool t : searches) EXPECT_TRUE(window->tools().isEnabled(t));
    EXPECT_EQ(grid(GridId::PU1)->selectedColumn(), view(View::PU1).columnIndex("CDTEL"));
    EXPECT_TRUE(grid(GridId::PU1)->hasFocus());
}

}  // namespace
}  // namespace window_test
