// The main window's pages, tools and modes, driven as a user drives them:
// the tabs, the menus, clicks into grids.
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QWheelEvent>

#include <functional>

#include "cards/document_cards.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using app::RecordNavigator;
using app::Tool;
using app::ToolSet;
using Nav = RecordNavigator;
using ::testing::ElementsAre;

// The tools checked by expectDisabled; a tool missing from this list is never checked on any page.
constexpr Tool kAllTools[] = {Tool::Navigator,   Tool::Query,         Tool::RunQuery,       Tool::QuickSearch,
                              Tool::CardMode,    Tool::OperationalControl, Tool::Check,     Tool::Make,
                              Tool::CheckRecord, Tool::CheckDocument, Tool::CheckDocuments, Tool::CheckAll};

// The caption in the working mode; a caption with the no-personal-number suffix is this text
// followed by kNoNumbers.
const std::string kWorking = "ЗУЛ - Обработка оперативных данных";
// An archive without packs says so after the mode's name.
const std::string kArchive = "ЗУЛ - Обработка архивных данных Нет данных.";
// Appended to the mode's caption, after kWorking or kArchive, while MNotLN is checked.
const std::string kNoNumbers = " (без личных номеров)";

// Adds to the shared fixture the questions these tests ask of the window: which navigator buttons
// show, which tools are off, the caption and the filter label.
class WindowPagesTest : public WindowFixture {
protected:
    // Walks the single-bit values 1, 2, 4 and so on up to 0x80, eight buttons in all, and collects
    // those not hidden; isHidden is used, so a button counts as shown only by its own state.
    Nav::Buttons shownButtons() const {
        Nav::Buttons out;
        for (int bit = 1; bit <= 0x80; bit <<= 1)
            if (!window->navigator()->button(Nav::Button(bit))->isHidden()) out |= Nav::Button(bit);
        return out;
    }
    // Each tool must be enabled exactly when it is absent from the set, so an empty set asserts
    // that every listed tool is on.
    void expectDisabled(const ToolSet& disabled) const {
        for (Tool t : kAllTools) EXPECT_EQ(window->tools().isEnabled(t), !disabled.contains(t)) << "tool " << int(t);
    }
    std::string caption() const { return window->windowTitle().toStdString(); }
    // The label that names the grid entered, for example "ПУ-3 : Сведения о начислениях".
    QLabel* filterLabel() const { return window->findChild<QLabel*>(QStringLiteral("LabelFltTable")); }

    // A ПУ-2 with one movement row and a ПУ-3 (with its months), typed in
    // through the tables.
    void someDocuments() {
        // The ПУ-2 is posted before the movement view appends, so the ПУ-2 view is back in browse
        // state when the movement row is added.
        dataset::Table& pu2 = view(View::PU2);
        ASSERT_OK(pu2.append());
        ASSERT_OK(pu2.post());
        dataset::Table& rows = view(View::Dvig);
        ASSERT_OK(rows.append());
        ASSERT_OK(rows.setText("CFZL", codec::fromUtf8("ПЕТРОВ")));
        ASSERT_OK(rows.post());
        dataset::Table& pu3 = view(View::PU3);
        ASSERT_OK(pu3.append());
        ASSERT_OK(pu3.post());
    }
};

// One row per page: the navigator buttons and disabled tools expected after a click on its tab,
// and the grid it enters.
struct PageCase {
    int page;
    Nav::Buttons buttons;
    ToolSet disabled;
    GridId grid;  // the grid entered; Pach stands for none on the payer's page
};

TEST_F(WindowPagesTest, EachPageOffersItsNavigatorButtonsToolsAndGrid) {
    start();
    const PageCase working[] = {
        {app::kPu1Page, Nav::kAll, {}, GridId::PU1},
        {app::kPu2Page, Nav::kAll, {}, GridId::PU2},
        {app::kPu3Page, Nav::kAll, {}, GridId::PU3},
        {app::kPayerPage, Nav::Post | Nav::Cancel,
         {Tool::Query, Tool::RunQuery, Tool::QuickSearch, Tool::CardMode, Tool::OperationalControl, Tool::CheckDocument,
          Tool::CheckDocuments},
         GridId::Pach},
    };
    // The window opens on the payer's page in the working mode, where the packs page is hidden.
    EXPECT_EQ(window->pages()->currentIndex(), app::kPayerPage);
    EXPECT_FALSE(window->pages()->isTabVisible(app::kPacksPage));
    for (const PageCase& c : working) {
        SCOPED_TRACE(c.page);
        clickPage(c.page);
        EXPECT_EQ(shownButtons(), c.buttons);
        expectDisabled(c.disabled);
        // The payer's page has no grid; the navigator works the payer table itself.
        if (c.page == app::kPayerPage) {
            EXPECT_EQ(window->navigator()->table(), &table(TableId::OSV));
            continue;
        }
        EXPECT_EQ(window->currentGrid(), grid(c.grid));
        // A click on a page's tab leaves the focus in that page's grid.
        EXPECT_TRUE(grid(c.grid)->hasFocus());
        EXPECT_EQ(window->navigator()->table(), grid(c.grid)->table());
    }
    // In the working mode the grids are bound to the O tables; after MArxiv the same grids are
    // bound to the A tables.
    EXPECT_EQ(grid(GridId::PU1)->table(), &table(TableId::OPU1));
    EXPECT_EQ(grid(GridId::Nchsl)->table(), &table(TableId::OVznosy));

    // The archive shows the packs page and makes it current; seven of the eight navigator buttons
    // show there.
    action("MArxiv")->trigger();
    EXPECT_TRUE(window->pages()->isTabVisible(app::kPacksPage));
    EXPECT_EQ(window->pages()->currentIndex(), app::kPacksPage);
    EXPECT_EQ(shownButtons(), Nav::First | Nav::Prior | Nav::Next | Nav::Last | Nav::Delete | Nav::Post | Nav::Cancel);
    expectDisabled({Tool::Query, Tool::RunQuery, Tool::CardMode, Tool::OperationalControl, Tool::CheckDocuments,
                    Tool::CheckAll});
    EXPECT_EQ(window->currentGrid(), grid(GridId::Pach));
    EXPECT_EQ(grid(GridId::PU1)->table(), &table(TableId::APU1));
    EXPECT_EQ(grid(GridId::Staj)->table(), &table(TableId::AStaj));

    // Back in the working mode the packs page is hidden again and the grids are rebound to the O
    // tables.
    action("MOper")->trigger();
    EXPECT_FALSE(window->pages()->isTabVisible(app::kPacksPage));
    EXPECT_EQ(grid(GridId::PU1)->table(), &table(TableId::OPU1));
}

// Ctrl+Tab and Ctrl+Shift+Tab go round the pages the mode shows, from
// whatever control has the focus, and the arrow keys and the wheel on the
// tabs step through them to the last or the first; the archive's packs are
// reached only in the archive.
TEST_F(WindowPagesTest, PageKeysReachOnlyThePagesTheModeShows) {
    start();
    QTabWidget* pages = window->pages();
    QTabBar* tabs = pages->tabBar();
    const auto focused = []() -> QWidget* { return QApplication::focusWidget(); };
    // Sends a vertical wheel event at (5, 5) on the tab bar; 120 is one notch of a standard wheel,
    // and a negative delta turns the wheel down.
    const auto wheel = [&](int delta) {
        QWheelEvent turn(QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, delta), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs, &turn);
    };
    // Each way is applied once per page, five times, starting from ПУ-1, and the index after each
    // step is recorded.
    struct Way {
        const char* name;
        std::function<void()> step;
        std::vector<int> workingSet, archive;  // the pages shown after each step, from ПУ-1
    };
    // Traced for Ctrl+Tab in the working mode: ПУ-1 is index 2, so the steps give 3, 4, then wrap
    // to 0 and skip the hidden packs page 1, giving 2 and 3; in the archive page 1 is reached.
    // Left from 2 skips 1 in the same way and stops at 0.
    const Way ways[] = {
        {"Ctrl+Tab", [&] { QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier); }, {3, 4, 0, 2, 3},
         {3, 4, 0, 1, 2}},
        {"Ctrl+Shift+Tab",
         [&] { QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); },
         {0, 4, 3, 2, 0}, {1, 0, 4, 3, 2}},
        {"Right on the tabs", [&] { QTest::keyClick(tabs, Qt::Key_Right); }, {3, 4, 4, 4, 4}, {3, 4, 4, 4, 4}},
        {"Left on the tabs", [&] { QTest::keyClick(tabs, Qt::Key_Left); }, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {"the wheel down on the tabs", [&] { wheel(-120); }, {3, 4, 4, 4, 4}, {3, 4, 4, 4, 4}},
        {"the wheel up on the tabs", [&] { wheel(120); }, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
    };
    // A pack whose documents, with those of every pack, show all three form
    // pages in the archive.
    addPack("ПУ-1");
    // Both modes run over the same ways, so the only difference between the two expected sequences
    // is the packs page.
    for (const bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "archive" : "working set");
        action(archive ? "MArxiv" : "MOper")->trigger();
        if (archive) window->findChild<QCheckBox*>(QStringLiteral("CheckBoxAllArxiv"))->click();
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            // Each way restarts on ПУ-1, so its sequence does not depend on where the previous way
            // stopped.
            clickPage(app::kPu1Page);
            std::vector<int> seen;
            // The count includes the hidden page, so five steps take Ctrl+Tab round the four shown
            // pages and one past the start.
            for (int i = 0; i < pages->count(); ++i) {
                way.step();
                QApplication::processEvents();
                seen.push_back(pages->currentIndex());
            }
            EXPECT_EQ(seen, archive ? way.archive : way.workingSet);
        }
    }

    // Nor does a command put the hidden page in front.
    action("MOper")->trigger();
    clickPage(app::kPu2Page);
    // Asking for the hidden packs page leaves ПУ-2 in front.
    window->setActivePage(app::kPacksPage);
    EXPECT_EQ(pages->currentIndex(), app::kPu2Page);
}

// The state is set on ПУ-1 and then checked after a page change and after a round trip through the
// archive.
TEST_F(WindowPagesTest, OperationalControlKeepsItsStateAcrossPagesAndModes) {
    start();
    clickPage(app::kPu1Page);
    action("ToolButtonOper")->trigger();
    ASSERT_TRUE(window->operationalControl());
    clickPage(app::kPu3Page);
    EXPECT_TRUE(window->operationalControl());
    action("MArxiv")->trigger();
    action("MOper")->trigger();
    EXPECT_TRUE(window->operationalControl());
}

TEST_F(WindowPagesTest, TheMonthGridTakesThePendingIndividualAndItsToolsAndCardModeSwapTheGrids) {
    start();
    clickPage(app::kPu3Page);
    // Insert leaves the ПУ-3 view in Insert state, which the click into the month grid must
    // resolve.
    press(Nav::Insert);
    ASSERT_EQ(view(View::PU3).state(), dataset::State::Insert);
    auto* rowPages = window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"));
    rowPages->setCurrentIndex(1);
    // Entering the month grid posts the pending ПУ-3 and gives it twelve month rows, so the months
    // have a document to belong to.
    QTest::mouseClick(grid(GridId::Nchsl)->viewport(), Qt::LeftButton);
    EXPECT_EQ(window->currentGrid(), grid(GridId::Nchsl));
    EXPECT_EQ(filterLabel()->text(), "ПУ-3 : Сведения о начислениях");
    EXPECT_EQ(view(View::PU3).state(), dataset::State::Browse);  // posted, with its twelve months
    EXPECT_EQ(view(View::Vznosy).recordCount(), 12);
    // In the month grid the query tools and quick search are off; back in the ПУ-3 grid every tool
    // is on again.
    expectDisabled({Tool::Query, Tool::RunQuery, Tool::QuickSearch});

    QTest::mouseClick(grid(GridId::PU3)->viewport(), Qt::LeftButton);
    expectDisabled({});

    // In card mode the ПУ-3 card replaces its grid, and the month tab widget moves inside the
    // card.
    action("ToolButtonCard")->trigger();
    EXPECT_TRUE(window->cardMode());
    EXPECT_TRUE(window->pu3Card()->isVisible());
    EXPECT_FALSE(grid(GridId::PU3)->isVisible());
    EXPECT_TRUE(window->pu3Card()->isAncestorOf(rowPages));
    expectDisabled({Tool::Query, Tool::RunQuery, Tool::QuickSearch});
    clickPage(app::kPu1Page);
    EXPECT_TRUE(window->findChild<QScrollArea*>(QStringLiteral("ScrollPU1"))->isVisible());
    // In card mode the grid becomes current on the page change even though the card, not the grid,
    // shows.
    EXPECT_EQ(window->currentGrid(), grid(GridId::PU1));  // entered without the focus
    expectDisabled({Tool::Query, Tool::RunQuery, Tool::QuickSearch});

    action("ToolButtonCard")->trigger();
    EXPECT_FALSE(window->cardMode());
    EXPECT_TRUE(grid(GridId::PU1)->isVisible());
    // Leaving card mode moves the month tab widget out of the card again and turns every tool back
    // on.
    EXPECT_FALSE(window->pu3Card()->isAncestorOf(rowPages));
    expectDisabled({});
}

TEST_F(WindowPagesTest, CardModeReturnsToTheColumnOfTheFieldEnteredLast) {
    start();
    ASSERT_OK(view(View::PU1).append());
    ASSERT_OK(view(View::PU1).post());
    clickPage(app::kPu1Page);
    action("ToolButtonCard")->trigger();
    // Focus on a card field marks it as the field entered last; processEvents lets the focus
    // change be seen before card mode is left.
    window->pu1Card()->control(19)->setFocus();  // the home phone, "дом."
    QApplication::processEvents();
    action("ToolButtonCard")->trigger();
    // The grid comes back on the column bound to that field, CDTEL, with the focus.
    EXPECT_EQ(grid(GridId::PU1)->selectedColumn(), table(TableId::OPU1).columnIndex("CDTEL"));
    EXPECT_TRUE(grid(GridId::PU1)->hasFocus());
}

TEST_F(WindowPagesTest, EnteringGridsAndColumnsKeepsTheCurrentGridAndLogicalColumn) {
    start();
    someDocuments();
    clickPage(app::kPu2Page);
    clickCell(grid(GridId::PU2), "DDOC");
    EXPECT_EQ(window->currentColumn(), 4);  // behind the two hidden period dates
    clickCell(grid(GridId::Dvig), "CNZL");
    EXPECT_EQ(window->currentGrid(), grid(GridId::Dvig));
    EXPECT_EQ(window->currentColumn(), 3);
    EXPECT_EQ(filterLabel()->text(), "ПУ-2 : Детальные строки");
    EXPECT_EQ(window->navigator()->table(), &view(View::Dvig));
    // The detail grid is drawn with a different base colour from the document grid above it, so
    // the user can tell which one is entered.
    EXPECT_TRUE(grid(GridId::Dvig)->palette().color(QPalette::Base) != grid(GridId::PU2)->palette().color(QPalette::Base));
    // A Right key press in the grid moves the logical column from 3 to 4.
    QTest::keyClick(grid(GridId::Dvig), Qt::Key_Right);
    EXPECT_EQ(window->currentColumn(), 4);

    clickPage(app::kPu3Page);
    window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"))->setCurrentIndex(1);
    clickCell(grid(GridId::Nchsl), "VYPLAT");
    EXPECT_EQ(window->currentColumn(), 1);
    // The month column yields -1, while the payment and contribution columns yield 1 and 3.
    clickCell(grid(GridId::Nchsl), "MON");
    EXPECT_EQ(window->currentColumn(), -1);
    clickCell(grid(GridId::Nchsl), "STVZNOS");
    EXPECT_EQ(window->currentColumn(), 3);
}

TEST_F(WindowPagesTest, TheCaptionNamesTheModeAndTheNoPersonalNumberSuffix) {
    start();
    EXPECT_EQ(caption(), kWorking);
    EXPECT_TRUE(action("MOper")->isChecked());
    action("MArxiv")->trigger();
    EXPECT_EQ(caption(), kArchive);
    EXPECT_TRUE(action("MArxiv")->isChecked());
    EXPECT_FALSE(action("MOper")->isChecked());
    action("MOper")->trigger();
    action("MNotLN")->trigger();
    EXPECT_EQ(caption(), kWorking + kNoNumbers);
    EXPECT_TRUE(action("MNotLN")->isChecked());
    action("MArxiv")->trigger();
    EXPECT_EQ(caption(), kArchive + kNoNumbers);
    action("MOper")->trigger();
    action("MNotLN")->trigger();
    EXPECT_EQ(caption(), kWorking);
    EXPECT_FALSE(action("MNotLN")->isChecked());
    // Back in the normal mode the first run's offer comes again, as it was
    // declined.
    EXPECT_THAT(texts(), ElementsAre("Хотите загрузить данные из прошлой версии программы?"));
}

// Choosing the already checked mode asks nothing; a Cancel to the save question keeps the archive
// checked and the payer's edit open.
TEST_F(WindowPagesTest, ChoosingTheCheckedModeDoesNothingAndCancelKeepsTheArchive) {
    start();
    action("MArxiv")->trigger();
    dataset::Table& payer = table(TableId::OSV);
    ASSERT_OK(payer.edit());
    ASSERT_OK(payer.setText("CNPL", codec::fromUtf8("ЗАВОД")));

    action("MArxiv")->trigger();  // already checked
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(action("MArxiv")->isChecked());

    // The single queued Cancel answers the save question; without it the fixture's default answer
    // would be used.
    answers = {Answer::Cancel};
    action("MOper")->trigger();
    EXPECT_THAT(texts(), ElementsAre("Сохранить изменения?"));
    EXPECT_EQ(caption(), kArchive);
    EXPECT_TRUE(action("MArxiv")->isChecked());
    EXPECT_FALSE(action("MOper")->isChecked());
    EXPECT_TRUE(payer.editing());
}

// Every change of what the user sees asks first, so that typed data is
// never switched away under the user.
TEST_F(WindowPagesTest, SwitchingTheArchiveOrTheNoPersonalNumberModeAsksToSaveFirst) {
    // A ПУ-1 left in Insert state is the pending change that each mode switch must ask about.
    start();
    dataset::Table& pu1 = view(View::PU1);
    ASSERT_OK(pu1.append());
    ASSERT_OK(pu1.setText("CFZL", codec::fromUtf8("ИВАНОВ")));

    // Cancel keeps the mode unchanged and the record still being inserted.
    answers = {Answer::Cancel};
    action("MNotLN")->trigger();
    EXPECT_THAT(texts(), ElementsAre("Сохранить изменения?"));
    EXPECT_FALSE(window->noPersonalNumbers());
    EXPECT_FALSE(action("MNotLN")->isChecked());
    EXPECT_EQ(pu1.state(), dataset::State::Insert);

    // Yes posts the record before the switch, so OPU1 holds one record in Browse state.
    answers = {Answer::Yes};
    action("MArxiv")->trigger();
    EXPECT_EQ(caption(), kArchive);
    EXPECT_EQ(table(TableId::OPU1).state(), dataset::State::Browse);
    EXPECT_EQ(table(TableId::OPU1).recordCount(), 1);
}

// The document and register tables move to VOPER and VARXIV, while the payer table stays in OPER,
// so the payer's name carries over and the ПУ-1 view starts empty.
TEST_F(WindowPagesTest, TheNoPersonalNumberModeKeepsItsDocumentsInItsOwnFoldersAndHidesThePersonalNumber) {
    start();
    ASSERT_OK(view(View::PU1).append());
    ASSERT_OK(view(View::PU1).setText("CFZL", codec::fromUtf8("ИВАНОВ")));
    ASSERT_OK(view(View::PU1).post());
    ASSERT_OK(table(TableId::OSV).edit());
    ASSERT_OK(table(TableId::OSV).setText("CNPL", codec::fromUtf8("ЗАВОД")));
    ASSERT_OK(table(TableId::OSV).post());
    const int personalNumber = table(TableId::OPU1).columnIndex("CPASLNOM");
    ASSERT_GE(grid(GridId::PU1)->tableModel()->modelColumn(personalNumber), 0);

    action("MNotLN")->trigger();
    ASSERT_TRUE(window->noPersonalNumbers());
    EXPECT_TRUE(fs::is_directory(dir / "VOPER"));
    EXPECT_TRUE(fs::is_directory(dir / "VARXIV"));
    EXPECT_EQ(table(TableId::OPU1).file(), dir / "VOPER" / "TableOPU1.cds");
    EXPECT_EQ(table(TableId::APach).file(), dir / "VARXIV" / "TableAPach.cds");
    EXPECT_EQ(table(TableId::ZMAN).file(), dir / "VOPER" / "TableZMAN.cds");
    EXPECT_EQ(table(TableId::OSV).file(), dir / "OPER" / "TableOSV.cds");
    EXPECT_EQ(view(View::PU1).recordCount(), 0);
    EXPECT_EQ(text(table(TableId::OSV), "CNPL"), "ЗАВОД");
    // The personal number column leaves the grid's model and its card control is disabled.
    EXPECT_EQ(grid(GridId::PU1)->tableModel()->modelColumn(personalNumber), -1);
    EXPECT_FALSE(window->pu1Card()->control(15)->isEnabled());

    clickPage(app::kPu1Page);
    press(Nav::Insert);
    // A new record in this mode gets a personal number made only of zeros.
    EXPECT_EQ(text(view(View::PU1), "CPASLNOM"), "00000000000000");
    press(Nav::Cancel);

    // Switching back restores the OPER files and the record typed before, with the personal number
    // column and control back.
    action("MNotLN")->trigger();
    EXPECT_FALSE(window->noPersonalNumbers());
    EXPECT_EQ(table(TableId::OPU1).file(), dir / "OPER" / "TableOPU1.cds");
    ASSERT_EQ(view(View::PU1).recordCount(), 1);
    EXPECT_EQ(text(view(View::PU1), "CFZL"), "ИВАНОВ");
    EXPECT_GE(grid(GridId::PU1)->tableModel()->modelColumn(personalNumber), 0);
    EXPECT_TRUE(window->pu1Card()->control(15)->isEnabled());
}

TEST_F(WindowPagesTest, TheRegistrationTypeStaysOffOnTheHiringCard) {
    start();
    ASSERT_OK(view(View::PU2).append());
    ASSERT_OK(view(View::PU2).post());
    clickPage(app::kPu2Page);
    action("ToolButtonCard")->trigger();
    const QList<QAbstractButton*> types = window->pu2Card()->typeGroup()->buttons();
    // The card offers four registration types; the first stays disabled and the second is enabled.
    ASSERT_EQ(types.size(), 4);
    EXPECT_FALSE(types[0]->isEnabled());
    EXPECT_TRUE(types[1]->isEnabled());
}

}  // namespace
}  // namespace window_test
