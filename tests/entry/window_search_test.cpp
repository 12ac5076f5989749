// The quick search, the query by example and the filter panel as a user
// works them: typing into "Быстрый поиск" over the selected column, the
// entry grid of "Ввод запроса" with "Выполнить запрос", and "Очистить". What
// is typed is a value to look for, whatever characters it holds.
#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/query_grid.h"
#include "app/search_tools.h"
#include "app/tool_set.h"
#include "checks_documents.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a grid shows under a column, row by row.
std::vector<std::string> column(const app::DataGrid* g, const char* name) {
    // Maps the table's column to its model column, then reads the shown text of each model row, so
    // only the rows a filter leaves are returned, in model order.
    const dataset::TableModel* model = g->tableModel();
    const int at = model->modelColumn(g->table()->columnIndex(name));
    std::vector<std::string> out;
    for (int row = 0; row < model->rowCount(); ++row) out.push_back(model->index(row, at).data().toString().toStdString());
    return out;
}

// The filter panel's lines, top to bottom, one string per list item.
std::vector<std::string> lines(const QListWidget& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i)->text().toStdString());
    return out;
}

class WindowSearchTest : public WindowFixture {
protected:
    QLineEdit* find() const { return window->quickSearch(); }
    QWidget* panel() const { return window->findChild<QWidget*>(QStringLiteral("PanelFilter")); }
    // Dereferences the lookup, so the window must have a "ListBoxFilter" child.
    QListWidget& list() const { return *window->findChild<QListWidget*>(QStringLiteral("ListBoxFilter")); }
    app::QueryGrid* queryGrid() const { return window->findChild<app::QueryGrid*>(QStringLiteral("QueryGrid")); }

    // Adds one posted row to the ПУ-1 view, born on 2 January of the given year; an ASSERT_OK
    // failure returns from here early and the row is left unfinished.
    void person(const char* surname, const char* name, int year) {
        dataset::Table& t = view(View::PU1);
        ASSERT_OK(t.append());
        ASSERT_OK(t.setValue("CFZL", checks_test::text(surname)));
        ASSERT_OK(t.setValue("CIZL", checks_test::text(name)));
        ASSERT_OK(t.setValue("DRZL", dataset::Value::date(*dataset::makeDate(year, 1, 2))));
        ASSERT_OK(t.post());
    }
    // Four questionnaires on the ПУ-1 page.
    app::DataGrid* people() {
        // Two of the four share 1970, so a date search for 02.01.1970 finds exactly ИВАНОВ and
        // О'КОННОР.
        person("ИВАНОВ", "ИВАН", 1970);
        person("ИВАШКО", "ПЁТР", 1980);
        person("О'КОННОР", "ШОН", 1970);
        person("ПЕТРОВ", "ИВАН", 1990);
        // The page is opened after the rows are posted, so the grid shows all four.
        clickPage(app::kPu1Page);
        return grid(GridId::PU1);
    }
    // Focus first, so the keys reach the line edit; typing goes after any text already there, so
    // calls add up (02.01.19 then 70 becomes 02.01.1970).
    void search(const QString& typed) {
        find()->setFocus();
        typeKeys(find(), typed);
        QApplication::processEvents();
    }
    void key(QWidget* w, Qt::Key k) {
        QTest::keyClick(w, k);
        QApplication::processEvents();
    }
    // Types into the entry grid's cell under a column of the data grid.
    void enter(const app::DataGrid* over, const char* columnName, const QString& typed) {
        app::QueryGrid* q = queryGrid();
        const int at = over->tableModel()->modelColumn(over->table()->columnIndex(columnName));
        const QModelIndex cell = q->model()->index(0, at);
        q->scrollTo(cell);
        QTest::mouseClick(q->viewport(), Qt::LeftButton, {}, q->visualRect(cell).center());
        typeKeys(q, typed);
        QApplication::processEvents();
    }
    void startQuery() {
        action("ToolButtonZapros")->trigger();
        QApplication::processEvents();  // the entry grid laid out
    }
    // The entry grid is deleted later, so posted deletions are sent here; without this,
    // queryGrid() would still find it.
    void runQuery() {
        action("ToolButtonGoZ")->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(WindowSearchTest, TheQuickSearchShowsTheRowsThatBeginWithWhatIsTyped) {
    start();
    app::DataGrid* g = people();
    clickCell(g, "CFZL");
    EXPECT_EQ(recordCountShown(), "Записей: 4");
    // Lowercase typing is shown in capitals, and the filter matches the start of the surname: ИВ
    // keeps ИВАНОВ and ИВАШКО.
    search(QStringLiteral("ив"));
    EXPECT_EQ(find()->text(), QStringLiteral("ИВ"));
    EXPECT_THAT(column(g, "CFZL"), ElementsAre("ИВАНОВ", "ИВАШКО"));
    EXPECT_EQ(recordCountShown(), "Записей: 2");
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_THAT(lines(list()), ElementsAre("Фамилия = ИВ"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelFltTable"))->text(), QStringLiteral("ПУ-1"));

    // With И left, the same two rows match, since no other surname begins with И.
    key(find(), Qt::Key_Backspace);
    EXPECT_THAT(column(g, "CFZL"), ElementsAre("ИВАНОВ", "ИВАШКО"));
    EXPECT_THAT(lines(list()), ElementsAre("Фамилия = И"));
    // An empty field removes the filter and hides the panel.
    key(find(), Qt::Key_Backspace);
    EXPECT_EQ(column(g, "CFZL").size(), 4u);
    EXPECT_EQ(recordCountShown(), "Записей: 4");
    EXPECT_FALSE(panel()->isVisible());

    // A quote is a letter like any other.
    search(QStringLiteral("О'КОННОР"));
    EXPECT_THAT(column(g, "CFZL"), ElementsAre("О'КОННОР"));
    EXPECT_THAT(lines(list()), ElementsAre("Фамилия = О'КОННОР"));
    // Escape empties the field and drops the filter in one step.
    key(find(), Qt::Key_Escape);
    EXPECT_TRUE(find()->text().isEmpty());
    EXPECT_EQ(column(g, "CFZL").size(), 4u);
    EXPECT_FALSE(panel()->isVisible());
    // No message was shown during any of this.
    EXPECT_THAT(shown, IsEmpty());
}

TEST_F(WindowSearchTest, ADateIsSearchedInEitherSpellingOnceItIsWhole) {
    start();
    app::DataGrid* g = people();
    clickCell(g, "DRZL");
    // A date that is not whole yet does not filter, but the panel still lists it as typed.
    search(QStringLiteral("02.01.19"));
    EXPECT_EQ(column(g, "CFZL").size(), 4u);  // not a whole day yet
    EXPECT_THAT(lines(list()), ElementsAre("Дата рождения = 02.01.19"));
    search(QStringLiteral("70"));
    EXPECT_THAT(column(g, "CFZL"), ElementsAre("ИВАНОВ", "О'КОННОР"));
    EXPECT_THAT(lines(list()), ElementsAre("Дата рождения = 02.01.1970"));

    find()->clear();
    // The same date spelled with slashes finds the 1980 row.
    search(QStringLiteral("02/01/1980"));
    EXPECT_THAT(column(g, "CFZL"), ElementsAre("ИВАШКО"));
    // Letters and other signs do not go into a date.
    search(QStringLiteral("Ab-,"));
    EXPECT_EQ(find()->text(), QStringLiteral("02/01/1980"));
    // A whole date that is no day shows every row, without a message.
    find()->selectAll();
    // 31 February is a whole date but not a real day: every row stays and no message is raised,
    // though the panel still lists it.
    search(QStringLiteral("31/02/1980"));
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_EQ(column(g, "CFZL").size(), 4u);
    EXPECT_THAT(lines(list()), ElementsAre("Дата рождения = 31/02/1980"));
}

TEST_F(WindowSearchTest, AQueryFiltersByEveryColumnEnteredAndTheGridComesBack) {
    start();
    app::DataGrid* g = people();
    startQuery();
    ASSERT_NE(queryGrid(), nullptr);
    EXPECT_FALSE(g->isVisible());
    EXPECT_TRUE(queryGrid()->isVisible());
    // The entry grid copies the data grid's columns, captions and widths, so column numbers line
    // up with the data grid's.
    EXPECT_EQ(queryGrid()->columnCount(), g->tableModel()->columnCount());
    EXPECT_EQ(queryGrid()->horizontalHeaderItem(1)->text(), QStringLiteral("Фамилия"));
    EXPECT_EQ(queryGrid()->columnWidth(1), g->columnWidth(1));
    // While the query is being entered, the quick search and the navigator are off and only
    // running the query is on.
    EXPECT_FALSE(window->tools().isEnabled(app::Tool::QuickSearch));
    EXPECT_FALSE(window->tools().isEnabled(app::Tool::Navigator));
    EXPECT_TRUE(window->tools().isEnabled(app::Tool::RunQuery));

    enter(g, "CIZL", QStringLiteral("иван"));
    enter(g, "DRZL", QStringLiteral("02.01.1970"));
    runQuery();
    EXPECT_EQ(queryGrid(), nullptr);
    EXPECT_TRUE(g->isVisible());
    EXPECT_FALSE(action("ToolButtonZapros")->isChecked());
    EXPECT_TRUE(window->tools().isEnabled(app::Tool::QuickSearch));
    // Both entered columns must match: ПЕТРОВ is also ИВАН but born in 1990.
    EXPECT_THAT(column(g, "CFZL"), ElementsAre("ИВАНОВ"));
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_THAT(lines(list()), ElementsAre("Имя = ИВАН", "Дата рождения = 02.01.1970"));

    // "Очистить" takes the query's filter away too.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ButtonFltClear")), Qt::LeftButton);
    EXPECT_EQ(column(g, "CFZL").size(), 4u);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_THAT(lines(list()), IsEmpty());
}

TEST_F(WindowSearchTest, AnEmptyQueryRemovesTheFilterAndADateThatIsNoDayIsLeftOut) {
    start();
    app::DataGrid* g = people();
    clickCell(g, "CFZL");
    search(QStringLiteral("П"));
    // П leaves ПЕТРОВ alone.
    ASSERT_EQ(column(g, "CFZL").size(), 1u);

    startQuery();
    enter(g, "CIZL", QStringLiteral("иван"));
    enter(g, "DDOC", QStringLiteral("31.02.2003"));
    runQuery();
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_EQ(queryGrid(), nullptr);
    // The query replaces the quick search filter rather than adding to it: both ИВАНs come back,
    // and the impossible date is listed but does not filter.
    EXPECT_THAT(column(g, "CFZL"), ElementsAre("ИВАНОВ", "ПЕТРОВ"));
    EXPECT_THAT(lines(list()), ElementsAre("Имя = ИВАН", "Дата заполнения = 31.02.2003"));

    // Running a query with nothing entered removes every filter.
    startQuery();  // nothing entered
    runQuery();
    EXPECT_EQ(queryGrid(), nullptr);
    EXPECT_EQ(column(g, "CFZL").size(), 4u);
    EXPECT_FALSE(panel()->isVisible());
}

TEST_F(WindowSearchTest, LeavingTheEntryGridEndsTheQueryWithoutFiltering) {
    start();
    app::DataGrid* g = people();
    // Without query mode, running a query changes nothing.
    runQuery();  // outside query mode nothing happens
    EXPECT_TRUE(g->isVisible());
    EXPECT_FALSE(panel()->isVisible());

    // Going into the movement rows from the query of the ПУ-2 headers.
    for (const char* type : {"И", "К"}) {
        ASSERT_OK(view(View::PU2).append());
        ASSERT_OK(view(View::PU2).setValue("CTIPF", checks_test::text(type)));
        ASSERT_OK(view(View::PU2).post());
    }
    ASSERT_OK(view(View::Dvig).append());
    ASSERT_OK(view(View::Dvig).post());
    clickPage(app::kPu2Page);
    app::DataGrid* headers = grid(GridId::PU2);
    app::DataGrid* rows = grid(GridId::Dvig);
    startQuery();
    ASSERT_NE(queryGrid(), nullptr);
    // К would keep only the second header row if the query were run.
    enter(headers, "CTIPF", QStringLiteral("К"));
    // Clicking into the movement grid ends query mode without applying the entry, so both header
    // rows remain.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(queryGrid(), nullptr);
    EXPECT_FALSE(action("ToolButtonZapros")->isChecked());
    EXPECT_TRUE(headers->isVisible());
    EXPECT_EQ(headers->tableModel()->rowCount(), 2);
    // The clicked grid becomes the current one and keeps focus.
    EXPECT_EQ(window->currentGrid(), rows);
    EXPECT_TRUE(rows->hasFocus());

    // From the movement rows the query is theirs; a page change ends it.
    startQuery();
    ASSERT_NE(queryGrid(), nullptr);
    EXPECT_FALSE(rows->isVisible());
    EXPECT_TRUE(headers->isVisible());
    clickPage(app::kPu1Page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(queryGrid(), nullptr);
    EXPECT_FALSE(action("ToolButtonZapros")->isChecked());
    clickPage(app::kPu2Page);
    EXPECT_TRUE(rows->isVisible());
}

TEST_F(WindowSearchTest, APageChangeTakesEverySearchAway) {
    start();
    app::DataGrid* g = people();
    clickCell(g, "CFZL");
    search(QStringLiteral("ИВ"));
    clickPage(app::kPu2Page);
    EXPECT_TRUE(find()->text().isEmpty());
    EXPECT_FALSE(panel()->isVisible());
    // Only the view's filter was removed; its four records were never lost.
    EXPECT_EQ(view(View::PU1).recordCount(), 4);
}

// The window's grids show no number column to search (the month rows have
// their period); the tools on a grid of amounts show how one is searched.
class NumberSearchTest : public ::testing::Test {
protected:
    // Surname-free table with one integer column, so the number search can be checked apart from
    // the window.
    dataset::Table pays{dataset::Schema{"PAYS", {dataset::textColumn("NAME", 10, "Имя"),
                                                 dataset::int32Column("VYPLAT", "Выплат")}}};
    // The widgets below are parented to window, so window deletes them; it is declared before them
    // so it exists when they are built.
    QWidget window;
    QLineEdit* find = new QLineEdit(&window);
    QWidget* panel = new QWidget(&window);
    QListWidget* list = new QListWidget(panel);
    QAction* query = new QAction(&window);
    QAction* runQuery = new QAction(&window);
    QWidget* home = new QWidget(&window);
    app::DataGrid* grid = new app::DataGrid(home);
    app::Tools tools;
    std::vector<std::string> failures;
    std::unique_ptr<app::SearchTools> search;

    void SetUp() override {
        pays.openInMemory();
        // 15, 150 and 1500 share a leading 15, so a prefix match would find several rows while a
        // whole-number match finds one.
        for (const auto& [name, pay] : std::vector<std::pair<const char*, int>>{{"A", 150}, {"B", 1500}, {"C", 15}}) {
            ASSERT_OK(pays.append());
            ASSERT_OK(pays.setValue("NAME", dataset::Value::text(name)));
            ASSERT_OK(pays.setValue("VYPLAT", dataset::Value::integer(pay)));
            ASSERT_OK(pays.post());
        }
        grid->bind(&pays);
        auto* layout = new QVBoxLayout(home);
        layout->addWidget(grid);
        auto* all = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(find), panel, home}) all->addWidget(w);
        query->setCheckable(true);
        // Both grid getters return the one grid, the third callback returns false, failures are
        // collected for checking, and the last one runs the given action at once.
        search = std::make_unique<app::SearchTools>(
            app::SearchTools::Widgets{*find, *panel, *list, *query, *runQuery}, tools,
            app::SearchTools::Host{[this] { return grid; }, [this] { return grid; }, [] { return false; },
                                   [this](const std::string& m) { failures.push_back(m); },
                                   [](const std::function<void()>& action) { action(); }});
        // Shown and active, so focus and typed keys reach the widgets.
        cards_test::showActive(window);
    }
    void TearDown() override {
        // The search tools go first, then the grid is unbound from the table, before the members
        // are destroyed.
        search.reset();
        grid->bind(nullptr);
    }
};

TEST_F(NumberSearchTest, OnlyDigitsGoIntoANumberAndTheWholeNumberIsFound) {
    // Column 1 is VYPLAT.
    grid->selectColumn(1);
    find->setFocus();
    cards_test::typeKeys(find, QStringLiteral("1a5.0"));
    // The letter and the dot are refused, leaving 150, which matches A only and not 15 or 1500.
    EXPECT_EQ(find->text(), QStringLiteral("150"));
    EXPECT_THAT(column(grid, "NAME"), ElementsAre("A"));
    EXPECT_THAT(lines(*list), ElementsAre("Выплат = 150"));

    query->trigger();
    auto* q = window.findChild<app::QueryGrid*>();
    ASSERT_NE(q, nullptr);
    q->setCurrentCell(0, 1);
    // Typed into the VYPLAT cell of row 0.
    cards_test::typeKeys(q, QStringLiteral("много"));
    runQuery->trigger();
    EXPECT_THAT(failures, ElementsAre("«МНОГО» не является целым числом (поле «Выплат»)."));
    // The failed entry is reported through the host, and query mode stays on so the entry can be
    // corrected.
    EXPECT_TRUE(query->isChecked());
}

}  // namespace
}  // namespace window_test
