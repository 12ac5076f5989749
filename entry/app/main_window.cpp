#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>

#include <exception>

#include "message_box.h"
#include "tables/activity_kinds.h"

namespace ambrel::app {

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;
using data_module::Message;
using dataset::Status;
using tables::TableId;

MainWindow::MainWindow(std::filesystem::path dataFolder, std::filesystem::path programFolder, MessageBoxes messageBoxes,
                       QWidget* parent)
    : QMainWindow(parent), appDir_(std::move(programFolder)), messageBoxes_(std::move(messageBoxes)) {
    if (!messageBoxes_) messageBoxes_ = showMessageBox;
    setWindowTitle(QStringLiteral("ЗУЛ"));
    resize(1000, 700);

    constexpr int kPanelWidths[4] = {200, 120, 120, 50};
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setMinimumWidth(kPanelWidths[i]);
        statusBar()->addWidget(statusPanels_[i]);
    }
    operationalControl_ = new QAction(QStringLiteral("Оперативный контроль"), this);
    operationalControl_->setCheckable(true);

    data_ = std::make_unique<data_module::DataModule>(std::move(dataFolder), *this);
    prepareDataFolder();
}

MainWindow::~MainWindow() = default;

// The folders of the working set and the archive, the activity kinds written
// afresh, and whether this is the first run. A failure is shown and ends the
// preparation; the tables then fail to open at activation.
void MainWindow::prepareDataFolder() {
    tables::TableSet& tables = data_->tables();
    Status s = tables.makeDataFolders(false);
    if (s.ok()) s = tables::writeDefaultActivityKinds(tables.dataFolder());
    if (!s.ok()) {
        reportFailure(s.message());
        return;
    }
    firstRun_ = tables.firstRun();
}

void MainWindow::activate() {
    if (terminating_ || activating_ || data_->table(TableId::OSV).isOpen()) return;
    const QScopedValueRollback<bool> busy(activating_, true);
    try {
        if (!openTables()) return;
        // The data mode comes from the settings once they are kept; until
        // then every start shows the working set.
        if (Status s = data_->tables().showWorkingSet(); !s.ok()) reportFailure(s.message());
        data_->setPackCreationAllowed(false);
        if (firstRun_ && !data_->tables().noPersonalNumbers()) offerEarlierData();
        const dataset::Table& individuals = data_->view(tables::View::PU3);
        if (Status s = data_->filterMonthsByPeriod(individuals.text("PERIOD")); s.isFailed()) reportFailure(s.message());
    } catch (const std::exception& e) {
        reportFailure(e.what());
    }
}

// Opens both sets of tables. When that fails the program cannot work: the
// user is told why and the program ends.
bool MainWindow::openTables() {
    tables::TableSet& tables = data_->tables();
    tables.clearNotices();
    Status s = tables.openWorkingTables();
    if (s.ok()) s = tables.openArchiveTables();
    if (!s.ok()) {
        tables.closeAll();
        terminating_ = true;
        ask({"Ошибка открытия базы данных!\rРабота программы невозможна.\r" + s.message(), "Ошибка", Icon::Error,
             Buttons::Ok});
        emit terminationRequested();
        return false;
    }
    // Files that had to be rebuilt or set aside.
    for (const std::string& notice : tables.notices()) ask({notice, "Информация", Icon::Information, Buttons::Ok});
    tables.clearNotices();
    return true;
}

void MainWindow::offerEarlierData() {
    const Answer answer = ask({"Хотите загрузить данные из прошлой версии программы?", "Вопрос", Icon::Question,
                               Buttons::YesNo});
    if (answer == Answer::Yes)
        ask({"Загрузка данных из прошлой версии программы пока недоступна.", "Информация", Icon::Information,
             Buttons::Ok});
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !terminating_))
        QTimer::singleShot(0, this, &MainWindow::activate);
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (terminating_) {
        event->accept();
        return;
    }
    try {
        if (data_->askSaveChanges() == Answer::Cancel) {
            event->ignore();
            return;
        }
        data_->tables().closeAll();
        event->accept();
    } catch (const std::exception& e) {
        reportFailure(e.what());
        event->ignore();
    }
}

Answer MainWindow::ask(const Message& message) { return messageBoxes_(this, message); }

void MainWindow::reportFailure(const std::string& utf8) { ask({utf8, "Ошибка", Icon::Error, Buttons::Ok}); }

void MainWindow::setStatusText(int panel, const std::string& utf8) {
    if (panel >= 0 && panel < 4) statusPanels_[panel]->setText(QString::fromStdString(utf8));
}

bool MainWindow::operationalControl() const { return operationalControl_->isChecked(); }

void MainWindow::setOperationalControl(bool down) { operationalControl_->setChecked(down); }

}  // namespace ambrel::app
