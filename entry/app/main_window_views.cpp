// The main window's views: the data modes, the pages with their tools, the
// grid and column the user works in, and card mode.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>

#include "archive_page.h"
#include "cards/document_cards.h"
#include "data_grid.h"
#include "field_panel.h"
#include "main_window.h"
#include "month_totals.h"
#include "nortak.h"
#include "payer_page.h"
#include "record_navigator.h"
#include "search_tools.h"
#include "tables/columns.h"
#include "ui_main_window.h"

namespace ambrel::app {

namespace col = tables::col;

using data_module::Answer;
using data_module::OperationalControlReleased;
using dataset::Status;
using tables::TableId;
using tables::View;

namespace {

constexpr char kNoPersonalNumbersText[] = " (без личных номеров)";

bool holdsFocus(const QWidget* widget) {
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

}  // namespace

QTabWidget* MainWindow::pages() const { return ui_->PageControl1; }

DataGrid* MainWindow::grid(GridId id) const {
    switch (id) {
        case GridId::PU1: return ui_->DBGridPU1;
        case GridId::PU2: return ui_->DBGridPU2;
        case GridId::Dvig: return ui_->DBGridDvig;
        case GridId::PU3: return ui_->DBGridPU3;
        case GridId::Staj: return ui_->DBGridSTAJ;
        case GridId::Nchsl: return ui_->DBGridNCHSL;
        case GridId::Pach: return ui_->DBGridPach;
    }
    return nullptr;
}

cards::Pu1Card* MainWindow::pu1Card() const { return ui_->FramePU1; }
cards::Pu2Card* MainWindow::pu2Card() const { return ui_->FramePU2; }
cards::Pu3Card* MainWindow::pu3Card() const { return ui_->FramePU3; }

bool MainWindow::noPersonalNumbers() const { return data_->tables().noPersonalNumbers(); }

// ---- data modes ---------------------------------------------------------------

void MainWindow::showModeChecks() {
    ui_->MOper->setChecked(dataMode_ == DataMode::WorkingSet);
    ui_->MArxiv->setChecked(dataMode_ == DataMode::Archive);
    ui_->MNotLN->setChecked(noPersonalNumbers());
}

void MainWindow::showCaption(const std::string& packPart) {
    const QAction* mode = dataMode_ == DataMode::Archive ? ui_->MArxiv : ui_->MOper;
    setWindowTitle(QStringLiteral("ЗУЛ - ") + mode->text() + QString::fromStdString(packPart) +
                   (noPersonalNumbers() ? QString::fromUtf8(kNoPersonalNumbersText) : QString()));
}

// "Обработка оперативных данных". Pending changes are saved or dropped first,
// as at every change of what the user sees.
void MainWindow::showWorkingSetMode() {
    if (dataMode_ == DataMode::WorkingSet || data_->askSaveChanges() == Answer::Cancel) return showModeChecks();
    const OperationalControlReleased held(*this);
    dataMode_ = DataMode::WorkingSet;
    showModeChecks();
    showCaption();
    report(data_->tables().showWorkingSet());
    bindViews();
    showPacksPage(false);
    archivePage_->applyPackRule();
    pageChanged();
    loadSettings(settings::Load::ColumnWidths);
    closeErrorPanel();
}

// "Обработка архивных данных": the packs' page and the archived documents.
void MainWindow::showArchiveMode() {
    if (dataMode_ == DataMode::Archive || data_->askSaveChanges() == Answer::Cancel) return showModeChecks();
    const OperationalControlReleased held(*this);
    dataMode_ = DataMode::Archive;
    showModeChecks();
    showCaption();
    report(data_->tables().showArchive());
    archivePage_->reapplyEditing();
    bindViews();
    showPacksPage(true);
    {
        const QSignalBlocker quiet(ui_->PageControl1);
        ui_->PageControl1->setCurrentIndex(kPacksPage);
    }
    archivePage_->applyPackRule();
    pageChanged();
    loadSettings(settings::Load::ColumnWidths);
    closeErrorPanel();
}

// "Ввод без личных номеров": the tables are closed and opened again from the
// mode's folders, and the library is told.
void MainWindow::setNoPersonalNumbers(bool on) {
    if (on == noPersonalNumbers() || data_->askSaveChanges() == Answer::Cancel) return showModeChecks();
    tables::TableSet& tables = data_->tables();
    dataMode_ = DataMode::None;  // the activation below chooses the data mode again
    tables.setNoPersonalNumbers(on);
    showModeChecks();
    if (!ui_->ListView1->isHidden()) archivePage_->resetSearch();
    saveSettings();
    tables.closeAll();
    report(tables.makeDataFolders(on));
    showPersonalNumber(!on);
    SetModeNotLN(on ? 1 : 0);
    activate();
}

void MainWindow::showPersonalNumber(bool shown) {
    for (TableId id : {TableId::OPU1, TableId::APU1}) {
        dataset::Table& t = data_->table(id);
        t.column(t.columnIndex(col::CPASLNOM)).hidden = !shown;
    }
    pu1Card()->control(15)->setEnabled(shown);
}

// The grids, cards and panels show the tables the views now show.
void MainWindow::bindViews() {
    tables::TableSet& t = data_->tables();
    const std::pair<GridId, View> views[] = {
        {GridId::PU1, View::PU1}, {GridId::PU2, View::PU2},   {GridId::Dvig, View::Dvig},
        {GridId::PU3, View::PU3}, {GridId::Staj, View::Staj}, {GridId::Nchsl, View::Vznosy},
    };
    for (const auto& [id, view] : views) grid(id)->bind(&t.view(view));
    grid(GridId::Pach)->bind(&t.table(TableId::APach));
    pu1Card()->bindTo(&t.view(View::PU1));
    pu2Card()->bindTo(&t.view(View::PU2));
    pu3Card()->bindTo(&t.view(View::PU3));
    pu1Summary_->bind(&t.view(View::PU1));
    totals_->bind(&t.view(View::Vznosy));
    payer_->bind(&t.table(TableId::OSV));
}

// ---- what the settings reach ----------------------------------------------------

void MainWindow::setRecalculationVisible(bool visible) { ui_->ButtonCalc->setVisible(visible); }

void MainWindow::setRegisterClearingVisible(bool visible) { ui_->MClearZL->setVisible(visible); }

void MainWindow::showDataMode(bool archive) {
    if (archive) showArchiveMode();
    else showWorkingSetMode();
}

void MainWindow::setActivePage(int page) { showPage(page); }

// As the user's change to the next page that shows its tab.
void MainWindow::selectNextPage() {
    QTabWidget* pages = ui_->PageControl1;
    for (int page = pages->currentIndex() + 1; page < pages->count(); ++page)
        if (pages->isTabVisible(page)) return pages->setCurrentIndex(page);
}

void MainWindow::setToolsFlat(bool flat) { settings::drawFlat(*ui_->ToolBar1, flat); }

int MainWindow::activePage() const { return ui_->PageControl1->currentIndex(); }

bool MainWindow::archiveShown() const { return data_->tables().archiveShown(); }

// ---- pages ----------------------------------------------------------------------

// The archive's packs are shown only in the archive. A hidden page is also
// disabled: Qt's page keys (Ctrl+Tab, the arrows and the wheel on the tabs)
// pass over disabled pages but not over hidden ones.
void MainWindow::showPacksPage(bool shown) {
    const QSignalBlocker quiet(ui_->PageControl1);
    ui_->PageControl1->setTabVisible(kPacksPage, shown);
    ui_->PageControl1->setTabEnabled(kPacksPage, shown);
}

// A page the mode does not show is never put in front.
void MainWindow::showPage(int page) {
    if (!ui_->PageControl1->isTabVisible(page)) return;
    {
        const QSignalBlocker quiet(ui_->PageControl1);
        ui_->PageControl1->setCurrentIndex(page);
    }
    pageChanged();
}

// After every change of page, and whenever a mode command or the start puts
// a page in front: the navigator, the focus and the tools of the page.
void MainWindow::pageChanged() {
    const OperationalControlReleased held(*this);
    search_->endQueryMode();
    clearFilterPanel();
    const int page = ui_->PageControl1->currentIndex();
    const PageTools rule = pageTools(page, cardMode_);
    navigator_->setVisibleButtons(rule.buttons);
    switch (page) {
        case kPayerPage: navigator_->setTable(&data_->table(TableId::OSV)); break;
        case kPacksPage:
            ui_->DBGridPach->setFocus();
            enterGrid(ui_->DBGridPach);
            break;
        default: {
            DataGrid* header = grid(page == kPu1Page ? GridId::PU1 : page == kPu2Page ? GridId::PU2 : GridId::PU3);
            if (!cardMode_) header->setFocus();
            enterGrid(header);
        }
    }
    archivePage_->updateBoxes();
    tools_.enableTools(rule.disabled, false);
    if (dataMode_ == DataMode::Archive && ui_->CheckBoxAllArxiv->isChecked()) ui_->MForm->setEnabled(false);
}

// ---- grids and columns ------------------------------------------------------------

// The user entered a grid (or the header of a card, for its grid): it becomes
// the current grid, and the navigator and status bar follow its table.
void MainWindow::enterGrid(DataGrid* g) {
    currentColumn_ = logicalField(g, g->selectedColumn());
    for (GridId id : {GridId::PU1, GridId::PU2, GridId::Dvig, GridId::PU3, GridId::Staj, GridId::Nchsl, GridId::Pach})
        grid(id)->setCurrentLook(grid(id) == g);
    currentGrid_ = g;

    const std::pair<GridId, const char*> names[] = {
        {GridId::PU1, "ПУ-1"},  {GridId::PU2, "ПУ-2"}, {GridId::PU3, "ПУ-3"}, {GridId::Dvig, "ПУ-2 : Детальные строки"},
        {GridId::Staj, "ПУ-3 : Сведения о стаже"}, {GridId::Nchsl, "ПУ-3 : Сведения о начислениях"},
    };
    for (const auto& [id, name] : names)
        if (grid(id) == g) ui_->LabelFltTable->setText(QString::fromUtf8(name));

    if ((g == grid(GridId::PU3) && !cardMode_) || g == grid(GridId::Staj)) tools_.enableTools({}, false);
    if (g == grid(GridId::Nchsl)) {
        tools_.enableTools({Tool::Query, Tool::RunQuery, Tool::QuickSearch}, false);
        // A ПУ-3 still being entered is posted, so that it has its months.
        if (g->table()) report(data_->postPendingHeader(*g->table()));
    }
    navigator_->setTable(g->table());
    if (g->table()) showRecordStatus(*g->table());
}

void MainWindow::setCurrentGrid(DataGrid* g) { enterGrid(g); }

void MainWindow::enterColumn(DataGrid* g, int tableColumn) {
    if (g == currentGrid_) currentColumn_ = logicalField(g, tableColumn);
}

// The logical field number that the grid's record kind gives the column at
// a schema position; -1 for a column that is no logical field.
int MainWindow::logicalField(const DataGrid* g, int tableColumn) const {
    if (g->recordKind() == 0 || tableColumn < 0) return -1;
    const tables::TableSet& t = data_->tables();
    for (int k = 0; k < 32; ++k)
        if (t.logicalFieldIndex(g->recordKind(), k) == tableColumn) return k;
    return -1;
}

void MainWindow::showRecordStatus(const dataset::Table& t) {
    const auto stamp = [&](tables::Column column) {
        if (!t.isOpen() || t.columnIndex(column) < 0) return std::string();
        const dataset::Value v = t.value(column);
        return v.kind() == dataset::Value::Kind::DateTime ? dataset::dateTimeText(v.asDateTime()) : std::string();
    };
    setStatusText(1, stamp(col::DCREATE));
    setStatusText(2, stamp(col::DEDIT));
    showRecordCount();
}

// The records that the table the user works in shows now (the current
// grid's, the payer's on its page): a command may have filtered, moved or
// emptied it, or counted another table's meanwhile.
void MainWindow::showRecordCount() {
    if (const dataset::Table* t = navigator_ ? navigator_->table() : nullptr)
        setStatusText(3, "Записей: " + std::to_string(t->isOpen() ? t->recordCount() : 0));
}

// ---- card mode --------------------------------------------------------------------

// "Режим карточка": the three document pages show their cards in place of
// the header grids, the row grids moving into the cards' lower panels. The
// focus changes of the switch ask and check nothing.
void MainWindow::setCardMode(bool on) {
    if (on == cardMode_) return;
    const auto quiet = data_->internalOperationScope();
    cardMode_ = on;
    {
        const QSignalBlocker same(ui_->ToolButtonCard);
        ui_->ToolButtonCard->setChecked(on);
    }
    for (Tool t : {Tool::Query, Tool::RunQuery, Tool::QuickSearch}) tools_.setEnabled(t, !on);
    const int page = ui_->PageControl1->currentIndex();
    const tables::TableSet& t = data_->tables();
    DataGrid* pu1 = grid(GridId::PU1);
    DataGrid* pu2 = grid(GridId::PU2);
    DataGrid* pu3 = grid(GridId::PU3);
    DataGrid* dvig = grid(GridId::Dvig);
    const bool dvigFocused = holdsFocus(dvig);
    DataGrid* rowsFocused = holdsFocus(grid(GridId::Staj))    ? grid(GridId::Staj)
                            : holdsFocus(grid(GridId::Nchsl)) ? grid(GridId::Nchsl)
                                                              : nullptr;
    // Qt hides a widget on its way to another parent and hands the focus
    // inside it on as Tab would: a grid would go to its next column. The
    // focus leaves first and comes back below, once the grid has moved.
    if (dvigFocused || rowsFocused) QApplication::focusWidget()->clearFocus();
    if (on) {
        ui_->Panel1->hide();
        ui_->Panel2->hide();
        ui_->ScrollPU1->show();
        if (page == kPu1Page) pu1Card()->focusField(logicalField(pu1, pu1->selectedColumn()));

        pu2Card()->bottomPanel()->layout()->addWidget(dvig);
        ui_->Splitter2->hide();
        pu2Card()->show();
        if (page == kPu2Page) {
            if (dvigFocused) dvig->setFocus();
            else pu2Card()->focusField(logicalField(pu2, pu2->selectedColumn()));
        }

        pu3Card()->bottomPanel()->layout()->addWidget(ui_->PageControlPU3);
        ui_->Splitter3->hide();
        pu3Card()->show();
        if (page == kPu3Page) {
            if (rowsFocused) rowsFocused->setFocus();
            else pu3Card()->focusField(logicalField(pu3, pu3->selectedColumn()));
        }
        return;
    }
    ui_->Panel1->show();
    ui_->Panel2->show();
    ui_->ScrollPU1->hide();
    pu1->selectColumn(t.logicalFieldIndex(tables::kPU1, pu1Card()->lastField()));
    if (page == kPu1Page) pu1->setFocus();

    ui_->pu2aLayout->addWidget(dvig);
    ui_->Splitter2->show();
    pu2Card()->hide();
    pu2->selectColumn(t.logicalFieldIndex(tables::kPU2, pu2Card()->lastField()));
    if (page == kPu2Page) (dvigFocused ? dvig : pu2)->setFocus();

    ui_->pu3aLayout->addWidget(ui_->PageControlPU3);
    ui_->Splitter3->show();
    pu3Card()->hide();
    pu3->selectColumn(t.logicalFieldIndex(tables::kPU3, pu3Card()->lastField()));
    if (page == kPu3Page) (rowsFocused ? rowsFocused : pu3)->setFocus();
}

}  // namespace ambrel::app
