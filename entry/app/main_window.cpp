/*
 * The window builds its widgets and wires every tool, grid, card and menu command in the
 * constructor, but opens no table there: a Show or WindowActivate event queues activate(), which
 * opens both table sets, loads the settings and may offer the earlier data. User commands run
 * through command(), which turns any exception into an error box and then refreshes the error
 * panel and the record count. The window serves the data module as its frontend, sending every
 * message through the message-box function chosen at construction. Closing asks the save question,
 * saves the settings and closes the tables, unless opening them failed.
 */
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <exception>
#include <optional>

#include "archive_page.h"
#include "cards/button_edit.h"
#include "cards/date_picker.h"
#include "cards/document_card.h"
#include "cards/document_cards.h"
#include "check_commands.h"
#include "checks/finding_lists.h"
#include "data_grid.h"
#include "dialogs/about_box.h"
#include "dialogs/formed_packs_window.h"
#include "dialogs/make_documents_dialog.h"
#include "dialogs/progress.h"
#include "dialogs/register_picker.h"
#include "error_panel.h"
#include "field_checks/operational_control.h"
#include "field_panel.h"
#include "help_window.h"
#include "imports/dbf_import.h"
#include "message_box.h"
#include "month_totals.h"
#include "pack_writer/pack_files.h"
#include "pack_writer/pack_survey.h"
#include "payer_page.h"
#include "pick_lists/coding_keys.h"
#include "pick_lists/pick_list_delegate.h"
#include "pick_lists/recalculation.h"
#include "program_start.h"
#include "register_menu.h"
#include "tables/activity_kinds.h"
#include "tables/columns.h"
#include "ui_main_window.h"

namespace ambrel::app {

namespace col = tables::col;

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;
using data_module::Message;
using dataset::Status;
using tables::TableId;
using tables::View;

MainWindow::MainWindow(std::filesystem::path dataFolder, std::filesystem::path programFolder, MessageBoxes messageBoxes,
                       QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::AmbrelMainWindow>()),
      appDir_(std::move(programFolder)),
      messageBoxes_(std::move(messageBoxes)) {
    // An empty function means none was given; the program's own boxes take its place, so ask()
    // always has something to call.
    if (!messageBoxes_) messageBoxes_ = showMessageBox;
    ui_->setupUi(this);

    // Four panels with minimum widths in pixels; setStatusText checks its index against the same
    // count of 4, so both places change together.
    constexpr int kPanelWidths[4] = {200, 120, 120, 50};
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setMinimumWidth(kPanelWidths[i]);
        statusBar()->addWidget(statusPanels_[i]);
    }

    // The data module takes the window as its frontend. The findings need it, and the settings
    // path below reads its data folder, so this order must hold.
    data_ = std::make_unique<data_module::DataModule>(std::move(dataFolder), *this);
    findings_ = std::make_unique<checks::Findings>(*data_);
    datePicker_ = new cards::DatePicker(this);
    registerPicker_ = new dialogs::RegisterPicker(this);
    formDoc_ = new dialogs::MakeDocumentsDialog(this);
    formInfPach_ = new dialogs::FormedPacksWindow(this);
    // The progress gets a callback that clears firstRun_.
    progress_ = std::make_unique<dialogs::Progress>(*this, ui_->PageControl1, [this] { firstRun_ = false; });
    help_ = new HelpWindow(this);
    // An open help window does not keep the program running once the main window has closed.
    help_->setAttribute(Qt::WA_QuitOnClose, false);
    settings_ = std::make_unique<settings::Settings>(settings::settingsFilePath(data_->tables().dataFolder()), *this, this);

    // The order matters: setUpGrids hands grids to settings_, and setUpCommands creates
    // errorPanel_ and the check and register commands that later handlers use.
    setUpTools();
    setUpGrids();
    setUpCards();
    setUpCommands();
    setUpOperationalControl();
    setUpSearch();
    // An application-wide filter, so key presses and enable changes reach eventFilter before the
    // control itself; the destructor removes it.
    qApp->installEventFilter(this);

    // Only the folders are prepared here; the tables open later in activate().
    prepareDataFolder();
}

MainWindow::~MainWindow() {
    // The filter goes first, so no event reaches a window whose members are being torn down.
    qApp->removeEventFilter(this);
    // The grids and links let go of the tables before the data module closes
    // them.
    for (GridId id : {GridId::PU1, GridId::PU2, GridId::Dvig, GridId::PU3, GridId::Staj, GridId::Nchsl, GridId::Pach})
        grid(id)->bind(nullptr);
    for (cards::DocumentCard* card : std::initializer_list<cards::DocumentCard*>{pu1Card(), pu2Card(), pu3Card()})
        card->bindTo(nullptr);
    payer_->bind(nullptr);
    pu1Summary_->bind(nullptr);
    totals_->bind(nullptr);
    navigator_->setTable(nullptr);
}

// ---- building the window ----------------------------------------------------

void MainWindow::setUpTools() {
    QToolBar* bar = ui_->ToolBar1;
    navigator_ = new RecordNavigator(bar);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator goes before the query button and the quick search before the card button, in
    // the tool bar built by the form.
    bar->insertWidget(ui_->ToolButtonZapros, navigator_);
    bar->insertSeparator(ui_->ToolButtonZapros);
    quickSearch_ = new QLineEdit(bar);
    quickSearch_->setObjectName(QStringLiteral("EditFind"));
    quickSearch_->setToolTip(QStringLiteral("Быстрый поиск"));
    quickSearch_->setPlaceholderText(QStringLiteral("Быстрый поиск"));
    quickSearch_->setMaximumWidth(160);
    bar->insertWidget(ui_->ToolButtonCard, quickSearch_);
    bar->insertSeparator(ui_->ToolButtonOper);
    bar->insertSeparator(ui_->MForm);

    auto* checks = new QMenu(this);
    checks->setObjectName(QStringLiteral("PopupMenuCheck"));
    checks->addActions({ui_->N1, ui_->N2, ui_->N6, ui_->N3});
    ui_->ToolButtonCheck->setMenu(checks);
    // With MenuButtonPopup a click on the button runs its own action (checkButton) and the arrow
    // opens the menu of the four checks.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(ui_->ToolButtonCheck)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu's commands on the tool bar, as buttons of their own names.
    for (const auto& [action, name] : {std::pair{ui_->MForm, "ToolButtonMake"}, {ui_->MCheckF, "ToolButtonChF"},
                                       {ui_->MExit, "ToolButtonExit"}})
        if (QWidget* button = bar->widgetForAction(action)) button->setObjectName(QString::fromLatin1(name));

    const std::pair<QAction*, QStyle::StandardPixmap> icons[] = {
        {ui_->ToolButtonZapros, QStyle::SP_FileDialogContentsView}, {ui_->ToolButtonGoZ, QStyle::SP_MediaPlay},
        {ui_->ToolButtonCard, QStyle::SP_FileDialogDetailedView},    {ui_->ToolButtonOper, QStyle::SP_DialogYesButton},
        {ui_->ToolButtonCheck, QStyle::SP_DialogApplyButton},        {ui_->MForm, QStyle::SP_DialogSaveButton},
        {ui_->MCheckF, QStyle::SP_FileDialogInfoView},               {ui_->MExit, QStyle::SP_DialogCloseButton},
    };
    for (const auto& [action, pixmap] : icons) action->setIcon(fadedWhenDisabled(style()->standardIcon(pixmap)));

    // Each control is registered under its Tool key; other code reaches the set through tools().
    tools_.add(Tool::Navigator, navigator_);
    tools_.add(Tool::Query, ui_->ToolButtonZapros);
    tools_.add(Tool::RunQuery, ui_->ToolButtonGoZ);
    tools_.add(Tool::QuickSearch, quickSearch_);
    tools_.add(Tool::CardMode, ui_->ToolButtonCard);
    tools_.add(Tool::OperationalControl, ui_->ToolButtonOper);
    tools_.add(Tool::Check, ui_->ToolButtonCheck);
    tools_.add(Tool::Make, ui_->MForm);
    tools_.add(Tool::CheckRecord, ui_->N1);
    tools_.add(Tool::CheckDocument, ui_->N2);
    tools_.add(Tool::CheckDocuments, ui_->N6);
    tools_.add(Tool::CheckAll, ui_->N3);

    // Navigator failures become error boxes, like those of the grids, cards and payer page.
    connect(navigator_, &RecordNavigator::operationFailed, this, [this](const QString& m) { reportFailure(m.toStdString()); });
    connect(navigator_, &RecordNavigator::rowsChanged, this, &MainWindow::showRecordCount);
}

void MainWindow::setUpGrids() {
    // Each grid's record kind; the packs grid gets 0.
    const std::pair<GridId, int> kinds[] = {
        {GridId::PU1, tables::kPU1}, {GridId::PU2, tables::kPU2},   {GridId::Dvig, tables::kDvig},
        {GridId::PU3, tables::kPU3}, {GridId::Staj, tables::kStaj}, {GridId::Nchsl, tables::kVznosy},
        {GridId::Pach, 0},
    };
    for (const auto& [id, code] : kinds) {
        DataGrid* g = grid(id);
        g->setRecordKind(code);
        // The grid asks for the option at each Enter rather than keeping a copy, so a change in
        // the options applies at once.
        g->setEnterMovesColumn([this] { return enterMovesFocus(); });
        // Entering a grid runs as a command, so a failure there is reported and the record count
        // refreshed. Entering a column is not wrapped.
        connect(g, &DataGrid::entered, this, [this, g] { command([&] { enterGrid(g); }); });
        connect(g, &DataGrid::columnEntered, this, [this, g](int column) { enterColumn(g, column); });
        connect(g, &DataGrid::operationFailed, this, [this](const QString& m) { reportFailure(m.toStdString()); });
    }
    // Column widths kept in the settings, and the pick lists and ellipsis
    // buttons of the columns (their entries follow the column names, so
    // they serve the working set and the archive alike).
    const std::pair<GridId, View> views[] = {
        {GridId::PU1, View::PU1}, {GridId::PU2, View::PU2},   {GridId::Dvig, View::Dvig},
        {GridId::PU3, View::PU3}, {GridId::Staj, View::Staj}, {GridId::Nchsl, View::Vznosy},
    };
    for (const auto& [id, view] : views) {
        DataGrid* g = grid(id);
        // Widths are kept for every view, including those without pick lists, since setGrid comes
        // before the continue.
        settings_->setGrid(view, g, [g](int column) { return g->defaultColumnWidth(column); });
        if (pick_lists::columnAids(view).empty()) continue;
        connect(pick_lists::installPickLists(*g, view), &pick_lists::PickListDelegate::ellipsisClicked, this,
                [this](pick_lists::Ellipsis kind) {
                    command([&] {
                        // The ellipsis acts on the grid current at the moment of the click; with
                        // no current grid the pick methods get null and do nothing.
                        dataset::Table* target = currentGrid_ ? currentGrid_->table() : nullptr;
                        if (kind == pick_lists::Ellipsis::Activity) pickActivity(target);
                        else pickPersons(target);
                    });
                });
    }
    // The packs grid's context menu offers the change of number and of year.
    connect(ui_->DBGridPach, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addActions({ui_->MChangeNom, ui_->MChangeGod});
        menu.exec(ui_->DBGridPach->viewport()->mapToGlobal(at));
    });

    payer_ = new PayerPage(*ui_->TabSheet1, *datePicker_, this);
    pu1Summary_ = new FieldPanel(*ui_->Panel2, this);
    totals_ = new MonthTotals({ui_->LabelSum1, ui_->LabelSum2, ui_->LabelSum3}, this);
    connect(payer_, &PayerPage::operationFailed, this, [this](const QString& m) { reportFailure(m.toStdString()); });
}

void MainWindow::setUpCards() {
    // The three cards share the one date picker, and each card's person pick fills that card's own
    // table.
    for (cards::DocumentCard* card : std::initializer_list<cards::DocumentCard*>{pu1Card(), pu2Card(), pu3Card()}) {
        card->setDatePicker(datePicker_);
        connect(card, &cards::DocumentCard::personPickRequested, this,
                [this, card] { command([&] { pickPersons(card->table()); }); });
        connect(card, &cards::DocumentCard::operationFailed, this,
                [this](const QString& m) { reportFailure(m.toStdString()); });
    }
    // Ctrl+Shift+Up and Down code and decode the ПУ-3 card's insurance number.
    auto* coding = new pick_lists::CodingKeys(pu3Card()->control(1), [this] { return pu3Card()->table(); });
    connect(coding, &pick_lists::CodingKeys::operationFailed, this,
            [this](const QString& m) { reportFailure(m.toStdString()); });
    // Entering the header of the ПУ-2 or ПУ-3 card counts as entering the
    // grid of those headers.
    connect(pu2Card(), &cards::DocumentCard::headerEntered, this, [this] { command([&] { enterGrid(ui_->DBGridPU2); }); });
    connect(pu3Card(), &cards::DocumentCard::headerEntered, this, [this] { command([&] { enterGrid(ui_->DBGridPU3); }); });
    // Type "Р" is never chosen on the ПУ-2 card: its button stays disabled
    // whatever the card does with the others (the window's event filter
    // sees it change).
    if (QAbstractButton* registration = pu2Card()->typeGroup()->button(0)) registration->setEnabled(false);
}

void MainWindow::setUpCommands() {
    Ui::AmbrelMainWindow& ui = *ui_;
    connect(ui.MCheckF, &QAction::triggered, this, [this] { command([&] { startChecker(); }); });
    // Exit goes straight to close(), so closeEvent decides whether the window really closes.
    connect(ui.MExit, &QAction::triggered, this, &QWidget::close);
    connect(ui.MOper, &QAction::triggered, this, [this] { command([&] { showWorkingSetMode(); }); });
    connect(ui.MArxiv, &QAction::triggered, this, [this] { command([&] { showArchiveMode(); }); });
    connect(ui.MNotLN, &QAction::triggered, this, [this](bool on) { command([&] { setNoPersonalNumbers(on); }); });
    connect(ui.MHelp, &QAction::triggered, this, [this] { command([&] { showHelp(); }); });
    connect(ui.MAbout, &QAction::triggered, this, [this] { command([&] { dialogs::AboutBox(this).exec(); }); });
    connect(ui.ToolButtonCard, &QAction::toggled, this, [this](bool on) { command([&] { setCardMode(on); }); });
    connect(ui.PageControl1, &QTabWidget::currentChanged, this, [this] { command([&] { pageChanged(); }); });
    connect(ui.ButtonFltClear, &QPushButton::clicked, this, [this] { command([&] { clearFilterPanel(); }); });
    connect(ui.N7, &QAction::triggered, this, [this] { command([&] { settings_->editOptions(); }); });
    connect(ui.ButtonCalc, &QPushButton::clicked, this, [this] { command([&] { recalculate(); }); });

    // errorPanel_ must exist before checkCommands_ and registerMenu_, which both take it by
    // reference.
    errorPanel_ = new ErrorPanel(*this, *findings_, *ui.PanelErr, *ui.FrameErr1StringGrid1, *ui.FrameErr1BitBtn1,
                                 *ui.SplitterErr);
    checkCommands_ = std::make_unique<CheckCommands>(*this, *findings_, *errorPanel_);
    const std::pair<QAction*, void (CheckCommands::*)()> checks[] = {
        {ui.ToolButtonCheck, &CheckCommands::checkButton}, {ui.N1, &CheckCommands::checkRecord},
        {ui.N2, &CheckCommands::checkDocument},            {ui.N6, &CheckCommands::checkDocuments},
        {ui.N3, &CheckCommands::checkAll},
    };
    // Each check action calls its member of CheckCommands through a pointer to member; a new check
    // needs only a new row in the table above.
    for (const auto& [action, check] : checks)
        connect(action, &QAction::triggered, this, [this, check] { command([&] { (checkCommands_.get()->*check)(); }); });
    connect(ui.MForm, &QAction::triggered, this, [this] { command([&] { makeElectronicDocuments(); }); });
    connect(ui.N8, &QAction::triggered, this, [this] { command([&] { importFromDbf(imports::DbfRun::Menu); }); });
    connect(ui.N11, &QAction::triggered, this, [this] { command([&] { importFromText(); }); });

    // The archive page gets command() as its runner, so its actions have the same failure
    // handling.
    archivePage_ = new ArchivePage(*this,
                                   {ui.CheckBoxAllArxiv, ui.CheckBoxEdit, ui.EditSNom, ui.EditF, ui.SpeedButtonFind,
                                    ui.ListView1, ui.MChangeNom, ui.MForm},
                                   [this](const std::function<void()>& action) { command(action); });
    registerMenu_ = std::make_unique<RegisterMenu>(*this, *findings_, *errorPanel_);
    const std::pair<QAction*, void (RegisterMenu::*)()> registerCommands[] = {
        {ui.N14, &RegisterMenu::rebuild}, {ui.N15, &RegisterMenu::load}, {ui.MClearZL, &RegisterMenu::clear}};
    for (const auto& [action, run] : registerCommands)
        connect(action, &QAction::triggered, this, [this, run] { command([&] { (registerMenu_.get()->*run)(); }); });
}

// Every command reports what it throws; nothing it does may end the program.
// Whatever became of the findings, the error panel lists them, and the
// status bar counts the current grid's records, before the failure is shown.
void MainWindow::command(const std::function<void()>& action) {
    // The failure is held, not shown inside the catch, so the panel and the count are refreshed
    // before the box appears.
    std::optional<std::string> failure;
    try {
        action();
    } catch (const std::exception& e) {
        failure = dataset::exceptionText(e);
    } catch (...) {
        failure = "Непредвиденная ошибка.";
    }
    // errorPanel_ is null until setUpCommands has run.
    if (errorPanel_) errorPanel_->followLists();
    showRecordCount();
    if (failure) reportFailure(*failure);
}

// ---- start and end ------------------------------------------------------------

// The folders of the working set and the archive, the activity kinds written
// afresh, and whether this is the first run. A failure is shown and ends the
// preparation; the tables then fail to open at activation.
void MainWindow::prepareDataFolder() {
    tables::TableSet& tables = data_->tables();
    Status s = tables.makeDataFolders(false);
    // The activity kinds are written only when the folders were made.
    if (s.ok()) s = tables::writeDefaultActivityKinds(tables.dataFolder());
    if (!s.ok()) {
        reportFailure(s.message());
        return;
    }
    // firstRun_ is set only when preparation succeeded; after a failure it stays false.
    firstRun_ = tables.firstRun();
}

void MainWindow::activate() {
    // An open OSV table marks the tables as already open. For example, the first Show and
    // WindowActivate both queue activate(); the second call finds OSV open and returns.
    if (terminating_ || activating_ || data_->table(TableId::OSV).isOpen()) return;
    // The rollback clears activating_ on every way out, exceptions included.
    const QScopedValueRollback<bool> busy(activating_, true);
    try {
        // A false return means opening failed and the program is already ending.
        if (!openTables()) return;
        findings_->setErrorFound(false);
        // The data mode, the page and the options the user left.
        loadSettings(settings::Load::All);
        data_->setPackCreationAllowed(false);
        // The earlier data is offered only on a first run and outside the no-personal-number mode.
        if (firstRun_ && !data_->tables().noPersonalNumbers()) offerEarlierData();
        const dataset::Table& individuals = data_->view(tables::View::PU3);
        // The months are filtered by the PERIOD field of the ПУ-3 view's current record.
        report(data_->filterMonthsByPeriod(individuals.text(col::PERIOD)));
    } catch (const std::exception& e) {
        reportFailure(dataset::exceptionText(e));
    }
}

// Opens both sets of tables. When that fails the program cannot work: the
// user is told why and the program ends.
bool MainWindow::openTables() {
    tables::TableSet& tables = data_->tables();
    // Old notices are cleared so only this opening's are shown.
    tables.clearNotices();
    Status s = tables.openWorkingTables();
    if (s.ok()) s = tables.openArchiveTables();
    if (!s.ok()) {
        tables.closeAll();
        // terminating_ is set before the box is shown: while it is open, closeEvent accepts
        // without asking and activate() returns at once.
        terminating_ = true;
        ask({"Ошибка открытия базы данных!\rРабота программы невозможна.\r" + s.message(), "Ошибка", Icon::Error,
             Buttons::Ok});
        // The signal is connected with a queued connection to exit(1), so the program ends only
        // after this call has returned to the event loop.
        emit terminationRequested();
        return false;
    }
    // Files that had to be rebuilt or set aside, the pack files a lost
    // record is made anew from, and what a stopped forming left in the pack
    // folder, put right.
    for (const std::string& notice : tables.notices()) ask({notice, "Информация", Icon::Information, Buttons::Ok});
    // Cleared once shown, so a later reopening does not repeat them.
    tables.clearNotices();
    // inform() shows nothing for an empty text.
    inform(pack_writer::putRightAfterOpening(tables));
    return true;
}

// A settings file that cannot be read leaves the defaults in force; the
// program goes on.
void MainWindow::loadSettings(settings::Load what) {
    const QString notice = settings_->load(what);
    if (!notice.isEmpty()) ask({notice.toStdString(), "Предупреждение", Icon::Warning, Buttons::Ok});
}

// Settings that cannot be written keep the file of the previous close; the
// user is told, and the program goes on (a close still closes).
void MainWindow::saveSettings() {
    const QString failure = settings_->save();
    if (!failure.isEmpty()) reportFailure(failure.toStdString());
}

void MainWindow::offerEarlierData() {
    const Answer answer = ask({"Хотите загрузить данные из прошлой версии программы?", "Вопрос", Icon::Question,
                               Buttons::YesNo});
    if (answer == Answer::Yes) importFromDbf(imports::DbfRun::FirstRun);
}

void MainWindow::bringToFront() {
    // A minimized window is restored rather than only shown.
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

bool MainWindow::event(QEvent* event) {
    // The zero timer runs activate() from the event loop after this event has been handled, so the
    // window is on screen before any message box. While terminating, a Show queues nothing and a
    // WindowActivate's call returns at once.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !terminating_))
        QTimer::singleShot(0, this, &MainWindow::activate);
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // After a failed opening there is nothing to save and no question to ask.
    if (terminating_) {
        event->accept();
        return;
    }
    // A long operation with its progress window has the window disabled.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    try {
        // Only Cancel keeps the window open; the other answers go on to close.
        if (data_->askSaveChanges() == Answer::Cancel) {
            event->ignore();
            return;
        }
        // Settings are saved before the tables close. A failed save is reported but does not stop
        // the close.
        saveSettings();
        data_->tables().closeAll();
        help_->close();
        event->accept();
    } catch (const std::exception& e) {
        reportFailure(dataset::exceptionText(e));
        event->ignore();
    }
}

// ---- keys ---------------------------------------------------------------------

// "Переход по Enter" of the options.
bool MainWindow::enterMovesFocus() const { return settings_->options().enterMoves; }

// The window sees the keys before its controls: Enter moves to the next
// control in the cards and on the payer's page when the option asks for it,
// and Ctrl+Enter types nothing anywhere (a button edit clicks its button
// with it).
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The registration button is re-disabled whenever it becomes enabled. The filter returns
    // false, so the change event itself goes on.
    if (event->type() == QEvent::EnabledChange && watched == pu2Card()->typeGroup()->button(0)) {
        if (auto* registration = static_cast<QWidget*>(watched); registration->isEnabled())
            registration->setEnabled(false);
        return false;
    }
    // A key event propagates from the focused control to its parents, and the filter sees each
    // delivery; acting only for the focus widget handles each press once.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget()) return false;
    auto* focused = static_cast<QWidget*>(watched);
    // Keys in dialogs and other windows are left alone.
    if (focused->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Ctrl+Enter is swallowed, except on a ButtonEdit, which receives it and clicks its button.
    if (key->modifiers() & Qt::ControlModifier) return !qobject_cast<cards::ButtonEdit*>(focused);
    const bool onCards = cardMode_ || ui_->PageControl1->currentIndex() == kPayerPage;
    // A control counts as marked when it, or its parent (as for an editor inside a composite
    // control), has the Enter-moves property.
    const auto marked = [](const QWidget* w) { return w && w->property(cards::kEnterMovesProperty).toBool(); };
    if (onCards && enterMovesFocus() && (marked(focused) || marked(focused->parentWidget()))) {
        focusNextChild();
        return true;
    }
    return false;
}

// ---- commands -----------------------------------------------------------------

void MainWindow::startChecker() {
    // The checker is started with the program and data folders; a false return only triggers the
    // message below.
    if (!app::startChecker(appDir_, data_->tables().dataFolder()))
        ask({"Не удается запустить VESKOR.EXE. Убедитесь в его наличии!", "Ошибка", Icon::Error, Buttons::Ok});
}

void MainWindow::showHelp() {
    // The help file is looked for beside the executable, not in the data folder.
    const std::filesystem::path file = appDir_ / kHelpFile;
    if (!help_->showContents(file))
        ask({"Не найден файл справки " + file.string() + ".", "Ошибка", Icon::Error, Buttons::Ok});
}

void MainWindow::pickPersons(dataset::Table* target) {
    // With no target table there is nothing to fill.
    if (target) report(dialogs::pickPersons(*registerPicker_, data_->table(TableId::ZMAN), *target));
}

void MainWindow::pickActivity(dataset::Table* target) {
    if (target) report(dialogs::pickActivity(*registerPicker_, data_->table(TableId::VIDD), *target));
}

void MainWindow::recalculate() { report(pick_lists::recalculateContributions(*data_)); }

// ---- frontend of the data module ---------------------------------------------

Answer MainWindow::ask(const Message& message) { return messageBoxes_(this, message); }

// Every failure, whatever its source, ends in this one error box.
void MainWindow::reportFailure(const std::string& utf8) { ask({utf8, "Ошибка", Icon::Error, Buttons::Ok}); }

void MainWindow::report(const Status& status) {
    // A status that is not failed shows nothing.
    if (status.isFailed()) reportFailure(status.message());
}

void MainWindow::inform(const std::string& utf8) {
    if (!utf8.empty()) ask({utf8, "Информация", Icon::Information, Buttons::Ok});
}

void MainWindow::closeErrorPanel() {
    if (errorPanel_) errorPanel_->close();
}

void MainWindow::setStatusText(int panel, const std::string& utf8) {
    // A panel number outside 0 to 3 is ignored.
    if (panel >= 0 && panel < 4) statusPanels_[panel]->setText(QString::fromStdString(utf8));
}

QAction* MainWindow::operationalControlAction() const { return ui_->ToolButtonOper; }

bool MainWindow::operationalControl() const { return ui_->ToolButtonOper->isChecked(); }

void MainWindow::setOperationalControl(bool down) { ui_->ToolButtonOper->setChecked(down); }

void MainWindow::packScrolled() {
    // archivePage_ stays null until setUpCommands has run.
    if (archivePage_) archivePage_->applyPackRule();
}

}  // namespace ambrel::app
