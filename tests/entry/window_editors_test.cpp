// The grids' cell editors as a user meets them: a refused value keeps the
// user in the cell with its message however it was handed over, every
// character typed reaches the column's rule and none past its width, a half-typed date reaches its
// rule by Tab as by Enter, and a cancelled record takes its editor away.
#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <fstream>
#include <functional>

#include "window_fixture.h"

namespace window_test {
namespace {

using Nav = app::RecordNavigator;
using ::testing::Each;
using ::testing::ElementsAre;

const std::string kTooBig =
    "Значение 9999999999 слишком велико для поля «Выплат, на кот. начисл. страховые взносы».";

class WindowEditorsTest : public WindowFixture {
protected:
    // The line the user types into in the grid's open editor, if any.
    static QLineEdit* openLine(app::DataGrid* g) {
        QWidget* editor = g->indexWidget(g->currentIndex());
        if (!editor) return nullptr;
        if (auto* box = qobject_cast<QComboBox*>(editor)) return box->lineEdit();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) return line;
        return editor->findChild<QLineEdit*>();
    }
    static bool holdsFocus(const QWidget* w) {
        const QWidget* f = QApplication::focusWidget();
        return w && f && (f == w || w->isAncestorOf(f));
    }
    // Lets queued work and deferred deletes run, as the event loop does.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A posted ПУ-1 with one field typed in, on its page.
    app::DataGrid* questionnaire(const char* column, const char* typed) {
        clickPage(app::kPu1Page);
        app::DataGrid* g = grid(GridId::PU1);
        press(Nav::Insert);
        typeCell(g, column, QString::fromUtf8(typed));
        press(Nav::Post);
        return g;
    }
    QTabWidget* rowPages() const { return window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3")); }

    // A posted ПУ-2 of 2002 with one posted movement row, on its page.
    app::DataGrid* hiringRow() {
        dataset::Table& pu2 = view(View::PU2);
        EXPECT_OK(pu2.append());
        EXPECT_OK(pu2.setText("GOD", "2002"));
        EXPECT_OK(pu2.post());
        dataset::Table& rows = view(View::Dvig);
        EXPECT_OK(rows.append());
        EXPECT_OK(rows.post());
        clickPage(app::kPu2Page);
        QTest::mouseClick(grid(GridId::Dvig)->viewport(), Qt::LeftButton);
        return grid(GridId::Dvig);
    }
    // A posted ПУ-3 of the first quarter of 2002 (its months made), on its page.
    void individual() {
        dataset::Table& pu3 = view(View::PU3);
        EXPECT_OK(pu3.append());
        EXPECT_OK(pu3.setText("PERIOD", "1"));
        EXPECT_OK(pu3.setText("GOD", "2002"));
        EXPECT_OK(pu3.post());
        clickPage(app::kPu3Page);
    }
    app::DataGrid* months() {
        individual();
        rowPages()->setCurrentIndex(1);
        app::DataGrid* g = grid(GridId::Nchsl);
        QTest::mouseClick(g->viewport(), Qt::LeftButton);
        EXPECT_OK(view(View::Vznosy).first());
        return g;
    }
    app::DataGrid* serviceRows() {
        individual();
        rowPages()->setCurrentIndex(0);
        app::DataGrid* g = grid(GridId::Staj);
        QTest::mouseClick(g->viewport(), Qt::LeftButton);
        return g;
    }
};

// The amount is refused twice in a row, first silently and then with a
// message in a real message box (which runs its own event loop while the
// editor lives); the user stays in the cell each time, over and over.
TEST_F(WindowEditorsTest, ARefusedAmountLeavesTheUserInTheCellWithItsMessage) {
    start();
    app::DataGrid* g = months();
    realBoxes = true;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        shown.clear();
        clickCell(g, "VYPLAT");
        typeKeys(g, "12345678901");
        QTest::keyClick(keyTarget(g), Qt::Key_Return);
        settle();
        EXPECT_TRUE(shown.empty());
        ASSERT_NE(openLine(g), nullptr);
        QTest::keyClick(keyTarget(g), Qt::Key_A, Qt::ControlModifier);
        typeKeys(g, "9999999999");
        QTest::keyClick(keyTarget(g), Qt::Key_Return);
        settle();
        EXPECT_THAT(texts(), ElementsAre(kTooBig));
        QLineEdit* line = openLine(g);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), "9999999999");
        EXPECT_TRUE(holdsFocus(line));
        QTest::keyClick(keyTarget(g), Qt::Key_Escape);
        settle();
        EXPECT_EQ(openLine(g), nullptr);
    }
    EXPECT_TRUE(view(View::Vznosy).isNull(view(View::Vznosy).columnIndex("VYPLAT")));
}

// Every way of handing a wrong date over shows the rule's message from a
// real message box and keeps the user in the cell with what they typed.
TEST_F(WindowEditorsTest, AWrongDateKeepsTheUserInTheCellHoweverItIsHandedOver) {
    start();
    app::DataGrid* g = questionnaire("CFZL", "иванов");
    realBoxes = true;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Enter", [&] { QTest::keyClick(keyTarget(g), Qt::Key_Return); }},
        {"Tab", [&] { QTest::keyClick(keyTarget(g), Qt::Key_Tab); }},
        {"Shift+Tab", [&] { QTest::keyClick(keyTarget(g), Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Down", [&] { QTest::keyClick(keyTarget(g), Qt::Key_Down); }},
        {"post", [&] { press(Nav::Post); }},
        {"click on another cell", [&] { clickCell(g, "CIZL"); }},
        {"click on another control", [&] { QTest::mouseClick(window->quickSearch(), Qt::LeftButton); }},
    };
    for (const auto& [way, handOver] : ways) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::string(way) + " " + std::to_string(round));
            shown.clear();
            clickCell(g, "DRZL");
            typeKeys(g, "31021990");
            handOver();
            settle();
            EXPECT_THAT(texts(), ElementsAre("Неверная дата!"));
            QLineEdit* line = openLine(g);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), "31/02/1990");
            EXPECT_TRUE(holdsFocus(line));
            EXPECT_EQ(g->tableModel()->tableColumn(g->currentIndex().column()), view(View::PU1).columnIndex("DRZL"));
            QTest::keyClick(keyTarget(g), Qt::Key_Escape);
            settle();
        }
    }
    EXPECT_TRUE(view(View::PU1).isNull(view(View::PU1).columnIndex("DRZL")));
}

// Typing straight into a cell of a posted row, or after F2, stores every
// character typed, in each kind of column: plain text, an entry mask, a
// pick list, and an ellipsis button.
TEST_F(WindowEditorsTest, EveryTypedCharacterReachesTheColumnsRule) {
    struct Case {
        const char* column;
        const char* typed;
        const char* stored;
    };
    // Types each case into its cell of the grid's current row and posts it.
    const auto enter = [&](app::DataGrid* g, View v, std::initializer_list<Case> cases, bool f2) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.column);
            clickCell(g, c.column);
            if (f2) QTest::keyClick(g, Qt::Key_F2);
            typeKeys(g, QString::fromUtf8(c.typed));
            QTest::keyClick(keyTarget(g), Qt::Key_Return);
            settle();
            press(Nav::Post);
            EXPECT_EQ(text(view(v), c.column), c.stored);
        }
        EXPECT_TRUE(shown.empty()) << shown.front().text;
    };
    for (const bool f2 : {false, true}) {
        SCOPED_TRACE(f2 ? "after F2" : "typed straight in");
        startAfresh();
        enter(hiringRow(), View::Dvig,
              {{"CFZL", "петров", "ПЕТРОВ"},
               {"CIZL", "олег", "ОЛЕГ"},
               {"COZL", "олегович", "ОЛЕГОВИЧ"},
               {"CNZL", "1234567а", "1234567A"},
               {"DPRI", "1001", "10/01/2002"},
               {"NKVDP", "02", "02"}},
              f2);
    }
    startAfresh();
    individual();
    enter(grid(GridId::PU3), View::PU3,
          {{"CNZL", "3120480е001рв5", "3120480E001PB5"},
           {"CFZL", "сидоров", "СИДОРОВ"},
           {"COZL", "олегович", "ОЛЕГОВИЧ"},
           {"CNDOG", "12а", "12А"}},
          false);
}

// A letter typed into the list cell or the button cell of a posted row puts
// the row into edit, as typing into any other cell does: the navigator can
// post it, and what was typed is stored.
TEST_F(WindowEditorsTest, TypingIntoAListOrButtonCellPutsThePostedRowIntoEdit) {
    start();
    app::DataGrid* pu1 = questionnaire("CPZL", "м");
    ASSERT_EQ(text(view(View::PU1), "CPZL"), "М");
    clickCell(pu1, "CPZL");
    typeKeys(pu1, QString::fromUtf8("ж"));
    QTest::keyClick(keyTarget(pu1), Qt::Key_Escape);  // the list closes, the typing stays
    settle();
    EXPECT_TRUE(view(View::PU1).editing());
    EXPECT_TRUE(window->navigator()->button(Nav::Post)->isEnabled());
    press(Nav::Post);
    EXPECT_EQ(text(view(View::PU1), "CPZL"), "Ж");

    app::DataGrid* rows = hiringRow();
    clickCell(rows, "CNZL");
    typeKeys(rows, "1234567");
    settle();
    EXPECT_TRUE(view(View::Dvig).editing());
    EXPECT_TRUE(window->navigator()->button(Nav::Post)->isEnabled());
    press(Nav::Post);
    EXPECT_EQ(text(view(View::Dvig), "CNZL"), "1234567");
    EXPECT_TRUE(shown.empty()) << shown.front().text;
}

// Tab and Shift+Tab while a cell's list is open take the letter typed and
// go on to the next or previous cell, as they do from the cell itself.
TEST_F(WindowEditorsTest, TabInAnOpenListTakesTheTypedLetterAndMovesOn) {
    const std::pair<Qt::Key, const char*> ways[] = {{Qt::Key_Tab, "CGRZL"}, {Qt::Key_Backtab, "COZL"}};
    for (const auto& [tab, next] : ways) {
        SCOPED_TRACE(next);
        startAfresh();
        app::DataGrid* g = questionnaire("CPZL", "м");
        clickCell(g, "CPZL");
        typeKeys(g, QString::fromUtf8("ж"));
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(keyTarget(g), tab, tab == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(text(view(View::PU1), "CPZL"), "Ж");
        EXPECT_EQ(g->tableModel()->tableColumn(g->currentIndex().column()), view(View::PU1).columnIndex(next));
        EXPECT_TRUE(shown.empty()) << shown.front().text;
    }
}

// Enter in a cell's open list takes the entry it shows, or what was typed
// when the list shows none (the checks judge it later), and goes on to the
// next column when "Переход по Enter" is ticked.
TEST_F(WindowEditorsTest, EnterInAnOpenListTakesItsEntryOrTheTypedTextAndMovesOnWithTheOption) {
    struct Case {
        bool enterMoves;
        const char* typed;
        const char* stored;
        const char* next;
    };
    for (const Case& c : {Case{false, "ж", "Ж", "CPZL"}, Case{false, "0", "0", "CPZL"}, Case{true, "ж", "Ж", "CGRZL"},
                          Case{true, "0", "0", "CGRZL"}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.enterMoves ? " moving on" : ""));
        cards_test::cancelModalActions();
        window.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.enterMoves) std::ofstream(dir / "Ambrel.ini") << "[MAIN]\r\nTabEnter=1\r\n";
        start();
        app::DataGrid* g = questionnaire("CPZL", "м");
        clickCell(g, "CPZL");
        typeKeys(g, QString::fromUtf8(c.typed));
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(keyTarget(g), Qt::Key_Return);
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(text(view(View::PU1), "CPZL"), c.stored);
        EXPECT_EQ(g->selectedColumn(), view(View::PU1).columnIndex(c.next));
        EXPECT_TRUE(shown.empty()) << shown.front().text;
    }
}

// With "Быстрое редактирование" the current cell always has its editor
// open; Left and Right leave it from the edge of the text (or with the whole
// text selected, as a cell is entered), handing what was typed over, and
// move within the text otherwise.
TEST_F(WindowEditorsTest, WithTheEditorAlwaysShownTheArrowsLeaveTheCellFromTheEdgeOfItsText) {
    std::ofstream(dir / "Ambrel.ini") << "[MAIN]\r\nEditMode=1\r\n";
    start();
    ASSERT_TRUE(window->settings().options().editMode);
    app::DataGrid* g = questionnaire("CFZL", "иванов");
    const auto column = [&] { return g->tableModel()->tableColumn(g->currentIndex().column()); };
    const auto at = [&](const char* name) { return view(View::PU1).columnIndex(name); };
    clickCell(g, "CIZL");
    clickCell(g, "CFZL");
    settle();
    QLineEdit* line = openLine(g);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClick(keyTarget(g), Qt::Key_Right);
    settle();
    EXPECT_EQ(column(), at("CIZL"));
    ASSERT_NE(openLine(g), nullptr);
    typeKeys(g, QString::fromUtf8("пётр"));
    QTest::keyClick(keyTarget(g), Qt::Key_Left);  // within the text
    settle();
    EXPECT_EQ(column(), at("CIZL"));
    QTest::keyClick(keyTarget(g), Qt::Key_End);
    QTest::keyClick(keyTarget(g), Qt::Key_Right);
    settle();
    EXPECT_EQ(column(), at("COZL"));
    EXPECT_EQ(text(view(View::PU1), "CIZL"), "ПЁТР");
    ASSERT_NE(openLine(g), nullptr);
    openLine(g)->setCursorPosition(0);
    QTest::keyClick(keyTarget(g), Qt::Key_Left);
    settle();
    EXPECT_EQ(column(), at("CIZL"));

    clickCell(g, "CPZL");  // a list cell
    settle();
    ASSERT_NE(openLine(g), nullptr);
    openLine(g)->selectAll();
    QTest::keyClick(keyTarget(g), Qt::Key_Right);
    settle();
    EXPECT_EQ(column(), at("CGRZL"));
    EXPECT_TRUE(shown.empty()) << shown.front().text;
}

// A date with its year left blank is completed from the document whether
// Tab, Enter or a click elsewhere hands it over.
TEST_F(WindowEditorsTest, AHalfTypedDateIsHandedToItsRuleByTabAsByEnter) {
    const std::pair<const char*, std::function<void(app::DataGrid*)>> ways[] = {
        {"Tab", [](app::DataGrid* g) { QTest::keyClick(keyTarget(g), Qt::Key_Tab); }},
        {"Enter", [](app::DataGrid* g) { QTest::keyClick(keyTarget(g), Qt::Key_Return); }},
        {"a click on the next cell", [this](app::DataGrid* g) { clickCell(g, "DUVOL"); }},
        {"a click on another control",
         [this](app::DataGrid*) { QTest::mouseClick(grid(GridId::PU2)->viewport(), Qt::LeftButton); }},
    };
    for (const auto& [way, handOver] : ways) {
        SCOPED_TRACE(way);
        startAfresh();
        app::DataGrid* g = hiringRow();
        clickCell(g, "DPRI");
        typeKeys(g, "1001");
        ASSERT_EQ(openLine(g)->displayText(), "10/01/____");
        handOver(g);
        settle();
        EXPECT_EQ(text(view(View::Dvig), "DPRI"), "10/01/2002");
        EXPECT_TRUE(shown.empty()) << shown.front().text;
    }

    // The service rows take the year of their ПУ-3 too, and Tab moves on.
    startAfresh();
    app::DataGrid* g = serviceRows();
    QTest::keyClick(g, Qt::Key_Insert);
    clickCell(g, "DNPRAB");
    typeKeys(g, "0502");
    QTest::keyClick(keyTarget(g), Qt::Key_Tab);
    settle();
    EXPECT_EQ(text(view(View::Staj), "DNPRAB"), "05/02/2002");
    EXPECT_EQ(g->tableModel()->tableColumn(g->currentIndex().column()), view(View::Staj).columnIndex("DNKRAB"));
    EXPECT_TRUE(shown.empty()) << shown.front().text;
}

// After a refused date, cancelling the record closes the cell's editor and
// the cell shows what is stored.
TEST_F(WindowEditorsTest, CancellingTheRecordClosesTheEditorOfARefusedValue) {
    start();
    app::DataGrid* g = questionnaire("DRZL", "01021980");
    typeCell(g, "DRZL", "31021990");
    ASSERT_THAT(texts(), ElementsAre("Неверная дата!"));
    ASSERT_NE(openLine(g), nullptr);
    press(Nav::Cancel);
    settle();
    EXPECT_EQ(view(View::PU1).state(), dataset::State::Browse);
    EXPECT_EQ(openLine(g), nullptr);
    EXPECT_EQ(g->currentIndex().data().toString(), "01/02/1980");
    EXPECT_EQ(text(view(View::PU1), "DRZL"), "01/02/1980");
}

// A text column takes no more characters than it can hold, in every kind of
// cell editor.
TEST_F(WindowEditorsTest, ACellTakesNoMoreCharactersThanItsColumnHolds) {
    start();
    const QString longName = QString::fromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюяабвгдеёжзийклм");
    ASSERT_EQ(longName.size(), 47);
    const QString held = longName.left(28).toUpper();

    clickPage(app::kPu1Page);
    app::DataGrid* pu1 = grid(GridId::PU1);
    press(Nav::Insert);
    clickCell(pu1, "CFZL");
    typeKeys(pu1, longName);
    ASSERT_NE(openLine(pu1), nullptr);
    EXPECT_EQ(openLine(pu1)->text(), held);
    QTest::keyClick(keyTarget(pu1), Qt::Key_Return);
    settle();
    EXPECT_EQ(text(view(View::PU1), "CFZL"), held.toStdString());
    clickCell(pu1, "CPZL");  // a pick list: one letter
    typeKeys(pu1, QString::fromUtf8("жм"));
    ASSERT_NE(openLine(pu1), nullptr);
    EXPECT_EQ(openLine(pu1)->text(), "Ж");
    QTest::keyClick(keyTarget(pu1), Qt::Key_Escape);
    press(Nav::Post);

    app::DataGrid* rows = hiringRow();  // an ellipsis button
    clickCell(rows, "CFZL");
    typeKeys(rows, longName);
    ASSERT_NE(openLine(rows), nullptr);
    EXPECT_EQ(openLine(rows)->text(), held);
    QTest::keyClick(keyTarget(rows), Qt::Key_Return);
    settle();
    EXPECT_EQ(text(view(View::Dvig), "CFZL"), held.toStdString());
    EXPECT_TRUE(shown.empty()) << shown.front().text;
}

}  // namespace
}  // namespace window_test
