// The pick lists and ellipsis buttons of the grids' columns: the lists as
// data, each entry stored as its code through the real columns, and the
// cell editors driven by keys over grids of the program's tables.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "cards_fixture.h"
#include "dataset_widgets/table_model.h"
#include "pick_lists/pick_list_delegate.h"

using namespace ambrel::pick_lists;
using namespace ambrel::dataset;
using ambrel::tables::TableId;
using ambrel::tables::View;
using namespace cards_test;
using namespace codec::literals;

namespace {

// Converts a column's list entries to UTF-8 for comparison; a column with no aid yields an empty
// vector, so a missing list fails the comparison instead of dereferencing null.
std::vector<std::string> entriesOf(View grid, std::string_view column) {
    const ColumnAid* aid = columnAid(grid, column);
    if (!aid) return {};
    std::vector<std::string> out;
    for (const std::string_view e : aid->entries) out.push_back(codec::toUtf8(e));
    return out;
}

// Checks the static aids of each grid: list entries in their order, the drop-down height, and
// which columns carry an ellipsis button instead of a list.
TEST(ColumnAids, EachGridHasItsListsAndButtons) {
    using Strings = std::vector<std::string>;
    EXPECT_EQ(entriesOf(View::PU1, "CTIPF"), (Strings{"Р - Регистрация ", "И - Изменение ", "В - Восстановление "}));
    EXPECT_EQ(entriesOf(View::PU1, "CPZL"), (Strings{"М - Мужской ", "Ж - Женский "}));
    EXPECT_EQ(entriesOf(View::PU2, "CTIPF"), (Strings{"И - Исходная ", "К - Корректирующая ", "О - Отменяющая "}));
    EXPECT_EQ(entriesOf(View::PU3, "CTIPF").back(), "П - Назначение пенсии ");
    // At dismissal only an employment or a membership ends.
    EXPECT_EQ(entriesOf(View::Dvig, "NKVDP").size(), 3u);
    EXPECT_EQ(entriesOf(View::Dvig, "NKVDU"), (Strings{"01 - Трудовой договор ", "02 - Членство (участие) "}));
    // PU2 and PU3 share one period list of ten entries.
    EXPECT_EQ(entriesOf(View::PU2, "PERIOD"), entriesOf(View::PU3, "PERIOD"));
    EXPECT_EQ(entriesOf(View::PU3, "PERIOD").size(), 10u);

    const Strings categories = entriesOf(View::PU3, "CKKZL");
    // The first two characters of each entry are its code; the category list goes from 06 straight
    // to 10.
    Strings codes;
    for (const std::string& e : categories) codes.push_back(e.substr(0, 2));
    EXPECT_EQ(codes, (Strings{"01", "02", "03", "04", "05", "06", "10", "11", "12"}));
    // The category list's height is its nine entries, while the ten-entry period list takes
    // kDropDownRows.
    EXPECT_EQ(columnAid(View::PU3, "CKKZL")->dropDownRows, 9);
    EXPECT_EQ(columnAid(View::PU3, "PERIOD")->dropDownRows, kDropDownRows);

    struct Button {
        View grid;
        const char* column;
        Ellipsis kind;
    };
    // Each ellipsis column has no entries: a column gets either a list or a button here, never
    // both.
    for (const Button& b : {Button{View::PU1, "CSSSNZL", Ellipsis::Person}, Button{View::PU1, "CSSSOZL", Ellipsis::Person},
                            Button{View::Dvig, "CNZL", Ellipsis::Person}, Button{View::Dvig, "COZL", Ellipsis::Person},
                            Button{View::PU3, "CFZL", Ellipsis::Person}, Button{View::Staj, "KVD", Ellipsis::Activity}}) {
        const ColumnAid* aid = columnAid(b.grid, b.column);
        ASSERT_TRUE(aid) << b.column;
        EXPECT_EQ(aid->ellipsis, b.kind) << b.column;
        EXPECT_TRUE(aid->entries.empty()) << b.column;
    }
    // Columns without an aid.
    EXPECT_FALSE(columnAid(View::PU1, "CFZL"));  // the questionnaire's own surname
    EXPECT_FALSE(columnAid(View::PU3, "GOD"));
    EXPECT_TRUE(columnAids(View::Vznosy).empty());
}

// Every entry of every list, stored through its real column, leaves its code.
class StoredCodeTest : public TablesFixture {};

// For each grid, every entry is set through the real column and must read back as the text before
// " - " with trailing spaces trimmed, e.g. "И - Изменение " gives "И" and "  - Остальные случаи
// увольнения " gives "".
TEST_F(StoredCodeTest, EveryEntryStoresItsCode) {
    struct Grid {
        View view;
        TableId table;
    };
    for (auto [view, id] : {Grid{View::PU1, TableId::OPU1}, Grid{View::PU2, TableId::OPU2},
                            Grid{View::Dvig, TableId::ODvig}, Grid{View::PU3, TableId::OPU3}}) {
        Table& t = table(id);
        // A PU2 row is appended and posted first, so the movement row is added with a current PU2
        // document above it.
        if (id == TableId::ODvig) {
            ASSERT_OK(table(TableId::OPU2).append());
            ASSERT_OK(table(TableId::OPU2).post());
        }
        ASSERT_OK(t.append());
        for (const ColumnAid& aid : columnAids(view)) {
            for (const std::string_view entry : aid.entries) {
                std::string code(entry.substr(0, entry.find(" - "_w)));
                while (!code.empty() && code.back() == ' ') code.pop_back();
                ASSERT_OK(t.setText(aid.column, entry));
                EXPECT_EQ(t.text(aid.column), code) << codec::toUtf8(entry);
            }
        }
        // Cancelling drops the unposted row, so no entry tried here reaches the file.
        ASSERT_OK(t.cancel());
    }
}

// A grid over a view of the program's tables with the pick lists installed,
// shown and focused as the user sees it.
class PickListGridTest : public TablesFixture {
protected:
    // The delegate is the one installPickLists returned; a second install must hand back this same
    // pointer.
    QTableView grid;
    std::unique_ptr<TableModel> model;
    PickListDelegate* delegate = nullptr;

    // The grid lets go of the model before the model is destroyed, so the view never refers to a
    // freed model while the tables are torn down.
    void TearDown() override {
        grid.setModel(nullptr);
        model.reset();
        TablesFixture::TearDown();
    }

    // Shown and focused so that key clicks reach the grid and its editors the way a user's keys
    // would.
    void show(View view) {
        model = std::make_unique<TableModel>(module->view(view));
        model->attachView(&grid);
        delegate = installPickLists(grid, view);
        grid.resize(900, 300);
        showActive(grid);
        grid.setFocus();
    }
    // Makes a cell of the current row current.
    void goTo(const char* column) {
        // The model numbers its columns differently from the table, so the table's index is mapped
        // before the cell is chosen.
        const int at = model->modelColumn(model->table().columnIndex(column));
        grid.setCurrentIndex(model->index(model->currentRow(), at));
    }
    // Null when no list editor is open, which the tests use to see that an editor was closed.
    QComboBox* listEditor() const { return grid.findChild<QComboBox*>(); }
    // The entry the open list shows as current.
    QString listCurrent() const {
        QComboBox* box = listEditor();
        // Empty when there is no editor or the popup has no current entry.
        return box && box->view()->currentIndex().isValid() ? box->view()->currentIndex().data().toString() : QString();
    }
    // An editor can exist with its popup hidden, as after one Escape, so the popup's visibility is
    // checked separately.
    bool listShown() const { return listEditor() && listEditor()->view()->isVisible(); }
    void keyInList(Qt::Key key) {
        QTest::keyClick(listEditor()->view(), key);
        settle();
    }
    // What the grid does once control returns to its event loop: queued
    // commits, editors deleted.
    static void settle() {
        QApplication::processEvents();
        // processEvents does not deliver DeferredDelete outside an event loop; without this,
        // editors closed with deleteLater would still be found as children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types as the user does; the window system's events are handled
    // between the keys.
    static void type(QWidget* widget, const QString& keys) {
        typeKeys(widget, keys);
        settle();
    }
    void keyInEditor(Qt::Key key) {
        // Keys go to the focused widget, which is the editor and not the list popup.
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
    }

    void addRecord(TableId id, std::initializer_list<std::pair<const char*, std::string_view>> values) {
        Table& t = table(id);
        ASSERT_OK(t.append());
        for (auto [column, value] : values) ASSERT_OK(t.setText(column, value));
        ASSERT_OK(t.post());
    }
};

// The list opens on the entry whose code starts with the typed letter; choosing it stores only the
// code.
TEST_F(PickListGridTest, ATypedLetterOpensTheListOnItsEntryAndTheChoiceStoresTheCode) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CFZL", "ИВАНОВ"_w}, {"CPZL", "М"_w}});
    show(View::PU1);
    goTo("CTIPF");
    type(&grid, QStringLiteral("и"));
    ASSERT_TRUE(listShown());
    EXPECT_EQ(listEditor()->currentText(), QStringLiteral("И"));  // the typed letter, upper-cased, in the cell
    EXPECT_EQ(listCurrent(), QStringLiteral("И - Изменение "));
    keyInList(Qt::Key_Return);

    Table& t = table(TableId::OPU1);
    EXPECT_EQ(t.text("CTIPF"), "И"_w);
    EXPECT_EQ(t.state(), State::Edit);
    // "И" is the second of the entries "Р", "И", "В", hence index 1 is remembered for the form.
    EXPECT_EQ(module->typePicks()[ambrel::input_rules::Form::PU1], 1);  // the next new questionnaire's type
    EXPECT_FALSE(listEditor());
    ASSERT_OK(t.post());
    EXPECT_EQ(model->index(0, model->modelColumn(t.columnIndex("CTIPF"))).data().toString(), QStringLiteral("И"));
}

// The column is narrower than the entry, yet the popup's viewport is at least as wide as the
// entry's size hint.
TEST_F(PickListGridTest, TheListShowsItsEntriesWholeInANarrowColumn) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}});
    show(View::PU1);
    goTo("CTIPF");
    type(&grid, QStringLiteral("р"));
    ASSERT_TRUE(listShown());
    QAbstractItemView* list = listEditor()->view();
    EXPECT_LT(grid.columnWidth(grid.currentIndex().column()), list->sizeHintForColumn(0));
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
}

TEST_F(PickListGridTest, TheArrowsChooseAnotherEntry) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CPZL", "М"_w}});
    show(View::PU1);
    goTo("CPZL");
    type(&grid, QStringLiteral("м"));
    EXPECT_EQ(listCurrent(), QStringLiteral("М - Мужской "));
    // From "М", the first of two entries, one Down reaches "Ж".
    keyInList(Qt::Key_Down);
    keyInList(Qt::Key_Return);
    EXPECT_EQ(table(TableId::OPU1).text("CPZL"), "Ж"_w);
}

TEST_F(PickListGridTest, EscapeLeavesTheCellAsItWas) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CPZL", "М"_w}});
    show(View::PU1);
    goTo("CPZL");
    type(&grid, QStringLiteral("ж"));
    EXPECT_EQ(listCurrent(), QStringLiteral("Ж - Женский "));
    // The first Escape only hides the popup; the second closes the editor, and the record is never
    // put in edit.
    keyInList(Qt::Key_Escape);
    EXPECT_FALSE(listShown());
    ASSERT_TRUE(listEditor());
    keyInEditor(Qt::Key_Escape);
    EXPECT_FALSE(listEditor());
    EXPECT_EQ(table(TableId::OPU1).text("CPZL"), "М"_w);
    EXPECT_EQ(table(TableId::OPU1).state(), State::Browse);
}

TEST_F(PickListGridTest, TheLastReasonEntryLeavesTheReasonEmpty) {
    addRecord(TableId::OPU2, {{"CTIPF", "И"_w}});
    addRecord(TableId::ODvig, {{"CFZL", "ИВАНОВ"_w}, {"NKPU", "1"}});
    show(View::Dvig);
    goTo("NKPU");
    type(&grid, QStringLiteral("1"));
    EXPECT_EQ(listCurrent(), QStringLiteral("1 - Смерть застрахованного лица "));
    // Two Downs from the first reason reach the last entry, whose code is blank, so the column is
    // stored as null both before and after the post.
    keyInList(Qt::Key_Down);
    keyInList(Qt::Key_Down);
    EXPECT_EQ(listCurrent(), QStringLiteral("  - Остальные случаи увольнения "));
    keyInList(Qt::Key_Return);
    Table& rows = table(TableId::ODvig);
    EXPECT_TRUE(rows.isNull(rows.columnIndex("NKPU")));
    ASSERT_OK(rows.post());
    EXPECT_TRUE(rows.isNull(rows.columnIndex("NKPU")));
}

TEST_F(PickListGridTest, AHalfYearChosenForAnIndividualShowsItsMonths) {
    addRecord(TableId::OPU3, {{"CTIPF", "И"_w}, {"CFZL", "ИВАНОВ"_w}});
    show(View::PU3);
    goTo("PERIOD");
    type(&grid, QStringLiteral("1"));
    EXPECT_EQ(listCurrent(), QStringLiteral("1 - I Квартал"));
    EXPECT_EQ(listEditor()->maxVisibleItems(), kDropDownRows);
    // Four Downs from "1 - I Квартал" reach the fifth entry, whose code is "12"; storing it
    // filters the month rows to the six of that half-year.
    for (int i = 0; i < 4; ++i) keyInList(Qt::Key_Down);
    keyInList(Qt::Key_Return);
    EXPECT_EQ(table(TableId::OPU3).text("PERIOD"), "12");
    EXPECT_EQ(table(TableId::OVznosy).recordCount(), 6);
}

TEST_F(PickListGridTest, TypingAgainIntoTheOpenCellOpensTheListAgain) {
    addRecord(TableId::OPU3, {{"CTIPF", "И"_w}});
    show(View::PU3);
    goTo("CKKZL");
    type(&grid, QStringLiteral("1"));
    EXPECT_EQ(listEditor()->maxVisibleItems(), 9);
    keyInList(Qt::Key_Escape);
    // After Escape the editor keeps "1", so typing "2" makes "12" and the list opens again on that
    // code.
    type(listEditor(), QStringLiteral("2"));
    EXPECT_EQ(listEditor()->currentText(), QStringLiteral("12"));
    ASSERT_TRUE(listShown());
    EXPECT_EQ(listCurrent(), QStringLiteral("12 - Творческий работник "));
    keyInList(Qt::Key_Escape);
    // With the popup hidden, Return commits the editor's text rather than a list choice.
    keyInEditor(Qt::Key_Return);  // the typed code as it stands
    EXPECT_EQ(table(TableId::OPU3).text("CKKZL"), "12");
}

TEST_F(PickListGridTest, AColumnWithoutAListKeepsTheStandardEditor) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CFZL", "ИВАНОВ"_w}});
    show(View::PU1);
    goTo("CFZL");
    // A column without an aid gets the standard line edit and no button.
    QTest::keyClick(&grid, Qt::Key_P);
    EXPECT_FALSE(listEditor());
    EXPECT_TRUE(grid.findChild<QLineEdit*>());
    EXPECT_FALSE(grid.findChild<QToolButton*>());
}

// A delegate of the window's own, for the cells that have no aid.
class OwnEditors : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("ownEditor"));
        return edit;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // The appended "*" shows in the stored value which delegate committed it.
        model->setData(index, static_cast<QLineEdit*>(editor)->text() + QStringLiteral("*"));
    }
};

TEST_F(PickListGridTest, TheGridsOwnDelegateKeepsTheOtherColumns) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CFZL", "ИВАНОВ"_w}});
    // The grid's own delegate is set before the pick lists are installed; they must keep it for
    // the columns they do not handle.
    grid.setItemDelegate(new OwnEditors(&grid));
    show(View::PU1);
    EXPECT_EQ(installPickLists(grid, View::PU1), delegate);  // installed once
    goTo("CFZL");
    type(&grid, QStringLiteral("П"));
    ASSERT_TRUE(grid.findChild<QLineEdit*>(QStringLiteral("ownEditor")));
    keyInEditor(Qt::Key_Return);
    // "П" went through the grid's own editor, which appended the "*".
    EXPECT_EQ(table(TableId::OPU1).text("CFZL"), "П*"_w);

    // The column with a list still gets the pick list editor despite the grid's own delegate.
    goTo("CTIPF");
    type(&grid, QStringLiteral("в"));
    EXPECT_EQ(listCurrent(), QStringLiteral("В - Восстановление "));
}

TEST_F(PickListGridTest, TheEllipsisButtonHandsWhatWasTypedOverAndAsksForThePicker) {
    addRecord(TableId::OPU1, {{"CTIPF", "И"_w}, {"CFZL", "ИВАНОВ"_w}});
    show(View::PU1);
    std::vector<Ellipsis> clicked;
    QObject::connect(delegate, &PickListDelegate::ellipsisClicked, [&](Ellipsis kind) { clicked.push_back(kind); });
    goTo("CSSSFZL");
    // The typed letters arrive upper-cased in the line edit next to the button.
    type(&grid, QStringLiteral("пе"));
    EXPECT_FALSE(listEditor());
    auto* button = grid.findChild<QToolButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(grid.findChild<QLineEdit*>()->text(), QStringLiteral("ПЕ"));
    // The click both signals which picker to open and commits the typed text to the record.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked, std::vector<Ellipsis>{Ellipsis::Person});
    EXPECT_EQ(table(TableId::OPU1).text("CSSSFZL"), "ПЕ"_w);
    settle();
    // After the click the editor and its button are deleted once the deferred deletes run.
    EXPECT_FALSE(grid.findChild<QToolButton*>());
}

TEST_F(PickListGridTest, AnUnchangedEditorLeavesTheRecordAlone) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CPZL", "М"_w}});
    show(View::PU1);
    goTo("CPZL");
    // F2 opens the list editor without its popup; Return with nothing changed leaves the record in
    // Browse.
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(listEditor());
    EXPECT_FALSE(listShown());
    keyInEditor(Qt::Key_Return);
    EXPECT_FALSE(listEditor());
    EXPECT_EQ(table(TableId::OPU1).state(), State::Browse);
}

}  // namespace
