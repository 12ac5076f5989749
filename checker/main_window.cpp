#include "main_window.h"

#include "about_dialog.h"
#include "action_icon.h"
#include "check_reports.h"
#include "check_result.h"
#include "codec/cp1251_qt.h"
#include "document_file.h"
#include "document_text_view.h"
#include "error_display.h"
#include "error_rows.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "help_topics.h"
#include "help_window.h"
#include "input_file/input_file.h"
#include "nortak.h"
#include "param_dialog.h"
#include "print_command.h"
#include "record_form_view.h"
#include "replace_question.h"
#include "settings.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace veskor {
namespace {

// A folder as the settings and the library take it: with its final separator.
QString withSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The open dialog's first folder: the one the command line names, below the
// data folder, when it names exactly one; the one last used otherwise.
QString startFolder(const MainWindowOptions& options) {
    if (options.arguments.size() == 1) {
        QString folder = options.arguments.front();
        folder.replace(u'\\', u'/');  // the data-entry program passes "EZUL\"
        return QDir(options.dataFolder).filePath(folder);
    }
    return readSetting(options.settingsFile, int(SettingId::FilePath));
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Every command reports its own failures; nothing it throws may end the
// program.
template <class F>
void MainWindow::command(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        message(QMessageBox::Critical, QStringLiteral("Ошибка"), QString::fromStdString(fileio::exceptionText(e)));
    } catch (...) {
        message(QMessageBox::Critical, QStringLiteral("Ошибка"), QStringLiteral("Непредвиденная ошибка"));
    }
}

MainWindow::MainWindow(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      options_(std::move(options)),
      workFolder_(options_.dataFolder),
      openDialog_(new QFileDialog(this, QStringLiteral("Выбрать"))),
      saveDialog_(new QFileDialog(this, QStringLiteral("Сохранить"))),
      paramDialog_(new ParamDialog(options_.settingsFile, this)),
      aboutDialog_(new AboutDialog(this)),
      helpWindow_(new HelpWindow(this)),
      recordForms_(new frames::RecordFormView),
      formScroller_(new QScrollArea),
      caretPanel_(new QLabel(this)),
      fieldPanel_(new QLabel(this)),
      errorList_(new QStringListModel(this)),
      loadProgress_(new QProgressBar(this)),
      loading_(new QFutureWatcher<LoadedDocument>(this)) {
    ui_->setupUi(this);
    if (!options_.checkFile) options_.checkFile = &CHECKFILE;

    ui_->MOpen->setIcon(actionIcon(this, "document-open", QStyle::SP_DialogOpenButton));
    ui_->MSave->setIcon(actionIcon(this, "document-save", QStyle::SP_DialogSaveButton));
    // "Проверить" sits on the menu bar itself, where an icon would hide its
    // caption; the tool bar has a button of its own that runs it.
    ui_->ToolButtonCheck->setIcon(actionIcon(this, "tools-check-spelling", QStyle::SP_DialogApplyButton));
    connect(ui_->ToolButtonCheck, &QAction::triggered, ui_->MCheck, &QAction::trigger);
    connect(ui_->MCheck, &QAction::enabledChanged, ui_->ToolButtonCheck, &QAction::setEnabled);
    ui_->MPrint->setIcon(actionIcon(this, "document-print", QStyle::SP_FileDialogDetailedView));
    ui_->NParam->setIcon(actionIcon(this, "preferences-system", QStyle::SP_FileDialogInfoView));
    ui_->MExit->setIcon(actionIcon(this, "application-exit", QStyle::SP_DialogCloseButton));

    caretPanel_->setObjectName(QStringLiteral("StatusPanel0"));
    fieldPanel_->setObjectName(QStringLiteral("StatusPanel1"));
    caretPanel_->setMinimumWidth(70);
    ui_->StatusBarMain->addWidget(caretPanel_);
    ui_->StatusBarMain->addWidget(fieldPanel_, 1);
    // A file being read shows as a busy bar; the window answers meanwhile.
    loadProgress_->setObjectName(QStringLiteral("LoadProgress"));
    loadProgress_->setRange(0, 0);
    loadProgress_->setMaximumWidth(200);
    loadProgress_->setFormat(QStringLiteral("Чтение файла"));
    ui_->StatusBarMain->addPermanentWidget(loadProgress_);
    loadProgress_->hide();
    connect(loading_, &QFutureWatcherBase::finished, this, &MainWindow::loadingEnded);

    ui_->RichEdit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The list shows the report's rows as they are; rows of one height are
    // never measured one by one, so a report of any length shows at once.
    ui_->ErrorsGr->setModel(errorList_);
    ui_->ErrorsGr->verticalHeader()->setMinimumSectionSize(1);
    ui_->ErrorsGr->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_->ErrorsGr->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui_->ErrorsGr->installEventFilter(this);
    showErrorRows({});

    openDialog_->setFileMode(QFileDialog::ExistingFile);
    openDialog_->setNameFilters({QStringLiteral("Все ЗУЛ (*.txt *.ver)"),
                                 QStringLiteral("*.txt (ЗУЛ с личными номерами) (*.txt)"),
                                 QStringLiteral("*.ver (ЗУЛ без личных номеров) (*.ver)")});
    if (const QString folder = startFolder(options_); !folder.isEmpty()) openDialog_->setDirectory(folder);
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    // Replacing a file is asked in the program's own words, see saveFile().
    saveDialog_->setOption(QFileDialog::DontConfirmOverwrite);

    helpWindow_->setAttribute(Qt::WA_QuitOnClose, false);
    recordForms_->setObjectName(QStringLiteral("RecordForms"));
    recordForms_->setSource(this);
    // A window too small for a form scrolls it rather than squeezing its
    // controls over one another.
    formScroller_->setObjectName(QStringLiteral("RecordFormsScroller"));
    formScroller_->setFrameShape(QFrame::NoFrame);
    formScroller_->setWidgetResizable(true);
    formScroller_->setWidget(recordForms_);
    // The page shows through, as it did without the scroller.
    formScroller_->viewport()->setAutoFillBackground(false);
    recordForms_->setAutoFillBackground(false);
    ui_->TabSheet2Layout->addWidget(formScroller_);
    ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheet2), false);

    connect(ui_->MOpen, &QAction::triggered, this, [this] { command([this] { openFile(); }); });
    connect(ui_->MSave, &QAction::triggered, this, [this] { command([this] { saveFile(); }); });
    connect(ui_->MCheck, &QAction::triggered, this, [this] { command([this] { runCheck(); }); });
    connect(ui_->MPrint, &QAction::triggered, this, [this] { command([this] { printPack(); }); });
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] { command([this] { showRecordForm(); }); });
    connect(ui_->MExit, &QAction::triggered, this, &QWidget::close);
    connect(ui_->NParam, &QAction::triggered, this, [this] { command([this] { showParams(); }); });
    connect(ui_->MAbout, &QAction::triggered, this, [this] { command([this] { aboutDialog_->exec(); }); });
    connect(ui_->MMHelp, &QAction::triggered, this, [this] { helpWindow_->showTopic(kHelpContents); });
    connect(paramDialog_, &ParamDialog::helpRequested, helpWindow_, &HelpWindow::showTopic);
    connect(ui_->RichEdit1, &DocumentTextView::cursorPositionChanged, this, &MainWindow::showCaretPosition);
    connect(ui_->ErrorsGr->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { command([this, current] { gotoError(current.row()); }); });
    connect(ui_->ErrorsGr, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { command([this, index] { gotoError(index.row()); }); });
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focused_ = now; });
}

MainWindow::~MainWindow() {
    // The widgets going away move the focus after the note of it is gone.
    disconnect(focusWatch_);
    stopLoading();
}

void MainWindow::message(int icon, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Icon(icon), caption, text, QMessageBox::Ok, this);
    box.exec();
}

// The copy is kept in the window's own folder. No message names it: the
// user knows the file it was taken of.
QString MainWindow::copyPath() const {
    return QDir(workFolder_.path()).filePath(QLatin1String(kCopyName));
}

// Why the window's own folder could not be made, naming the data folder it
// goes into: the user knows no other.
QString MainWindow::workFolderFailure(int error) const {
    return QString::fromStdString(fileio::reasonMakingIn(QFile::encodeName(options_.dataFolder).toStdString(), error));
}

void MainWindow::bringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        if (!laidOut_) {
            // The error list starts small; the user widens it with the splitter.
            laidOut_ = true;
            const QList<int> sizes = ui_->Splitter1->sizes();
            const int errors = ui_->LabelErr->sizeHint().height() + 70;
            ui_->Splitter1->setSizes({sizes.value(0) + sizes.value(1) - errors, errors});
        }
        tellUnreadableSettings(paramDialog_->loadSettings());
        applyToolBarLook(paramDialog_->flatButtons());
    }
    return QMainWindow::event(event);
}

// A settings file that is there but cannot be read is told once a run, the
// first time it is found so; its keys read as their defaults meanwhile, and
// it is never written over.
void MainWindow::tellUnreadableSettings(const QString& why) {
    if (why.isEmpty() || settingsUnreadableTold_) return;
    settingsUnreadableTold_ = true;
    // After the activation that found it.
    QTimer::singleShot(0, this, [this, why] {
        message(QMessageBox::Critical, QStringLiteral("Ошибка"),
                QStringLiteral("Невозможно прочитать параметры из файла\n%1\n%2").arg(options_.settingsFile, why));
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    stopLoading();
    workFolder_.remove();
    helpWindow_->close();
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->ErrorsGr && event->type() == QEvent::FocusIn &&
        entersErrorList(static_cast<QFocusEvent*>(event)->reason()))
        command([this] { gotoError(ui_->ErrorsGr->currentIndex().row()); });
    return QMainWindow::eventFilter(watched, event);
}

// Entering the list shows its error: the user clicks it or moves the focus
// to it by keys. The focus coming back with the window or from a menu is no
// entering, and must not mark again the error that a rebuilt form shows
// among the others; nor is the focus handed on by a widget that went out of
// sight with its page, which would take the caret to the error's line.
bool MainWindow::entersErrorList(Qt::FocusReason reason) const {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason: return true;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason: return !focused_ || focused_->isVisible();
    default: return false;
    }
}

void MainWindow::applyToolBarLook(bool flat) {
    for (QToolButton* button : ui_->ToolBar1->findChildren<QToolButton*>()) button->setAutoRaise(flat);
}

void MainWindow::showParams() {
    if (paramDialog_->exec() != QDialog::Accepted) paramDialog_->loadSettings();
    applyToolBarLook(paramDialog_->flatButtons());
}

void MainWindow::setOutputEnabled(bool enabled) {
    ui_->MSave->setEnabled(enabled);
    ui_->MPrint->setEnabled(enabled);
}

// ---- The document ---------------------------------------------------------

void MainWindow::openFile() {
    if (openDialog_->exec() != QDialog::Accepted || openDialog_->selectedFiles().isEmpty()) return;
    readFile(openDialog_->selectedFiles().front(), Reading::Open);
}

// Nothing of the document shown stays while a file is read in its place.
void MainWindow::readFile(const QString& fileName, Reading purpose) {
    stopLoading();
    ui_->RichEdit1->clear();
    records_ = {};
    showErrorRows({});
    recordForms_->forgetDocument();
    reading_ = purpose;
    startLoading(fileName);
}

// The file is read beside the window, which keeps painting and answering
// meanwhile; nothing of the file before it can be checked, saved or printed.
void MainWindow::startLoading(const QString& fileName) {
    ui_->MCheck->setEnabled(false);
    setOutputEnabled(false);
    // The copy goes into the window's own folder, made for the first file.
    if (const int error = workFolder_.make()) {
        LoadedDocument unwritten;
        unwritten.status = LoadStatus::CannotWriteCopy;
        unwritten.failure = workFolderFailure(error);
        return takeRead(fileName, std::move(unwritten));
    }
    showLoading(true);
    loadingFile_ = fileName;
    copyFolder_ = workFolder_.path();
    loading_->setFuture(QtConcurrent::run(
        [](QPromise<LoadedDocument>& promise, const QString& name, const QString& copy) {
            promise.addResult(loadDocument(name, copy, [&promise] { return promise.isCanceled(); }));
        },
        fileName, copyPath()));
}

void MainWindow::loadingEnded() {
    showLoading(false);
    QFuture<LoadedDocument> done = loading_->future();
    if (done.isCanceled() || done.resultCount() == 0) return;
    command([&] { takeRead(loadingFile_, done.takeResult()); });
}

// A file read again because it changed on disk is told so; one read for its
// check is then checked. It is read again once only: a file that changed
// yet again is left for the user to check when it has settled, so one that
// keeps changing cannot keep it reading.
void MainWindow::takeRead(const QString& fileName, LoadedDocument document) {
    if (reading_ == Reading::Open) return takeFile(fileName, std::move(document));
    if (takeDocument(fileName, std::move(document)) != LoadOutcome::Loaded) return;
    if (reading_ == Reading::BeforeOutput) {
        message(QMessageBox::Warning, QStringLiteral("Предупреждение"),
                QStringLiteral("Файл изменён после проверки и прочитан заново.\nПроверьте его ещё раз.\n%1").arg(fileName));
        return;
    }
    message(QMessageBox::Information, QStringLiteral("Информация"),
            QStringLiteral("Файл изменён после того, как был открыт, и прочитан заново.\n%1").arg(fileName));
    if (changedOnDisk()) {
        message(QMessageBox::Warning, QStringLiteral("Предупреждение"),
                QStringLiteral("Файл снова изменён после того, как был прочитан заново.\nПроверьте его ещё раз.\n%1")
                    .arg(fileName));
        return;
    }
    checkDocument();
}

// A load still running is given up and waited for: it writes the copy,
// which must not outlive the window, nor be written over by the next load.
// One that has ended without being shown yet is dropped as well.
void MainWindow::stopLoading() {
    if (!busy_) return;
    loading_->cancel();
    loading_->waitForFinished();
    loading_->setFuture(QFuture<LoadedDocument>());
    showLoading(false);
}

void MainWindow::showLoading(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    loadProgress_->setVisible(busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::takeFile(const QString& fileName, LoadedDocument document) {
    if (takeDocument(fileName, std::move(document)) == LoadOutcome::Unreadable) return;

    const QFileInfo info(fileName);
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    saveDialog_->setNameFilter(u'*' + extension + QStringLiteral(" (*") + extension + u')');
    saveDialog_->setDefaultSuffix(info.suffix());
    openDialog_->setDirectory(info.absolutePath());
    ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheet2), true);
    rememberFolder(info.absolutePath());
}

// The folder of the file opened is remembered after every open, unasked:
// a settings file that cannot be read, or cannot be written, is told only
// once a run.
void MainWindow::rememberFolder(const QString& folder) {
    const SettingsSave saved = saveFilePath(options_.settingsFile, withSeparator(folder));
    if (saved.ok()) return;
    bool& told = saved.unreadable ? settingsUnreadableTold_ : settingsUnwritableTold_;
    if (told) return;
    told = true;
    message(QMessageBox::Critical, QStringLiteral("Ошибка"),
            QStringLiteral("Невозможно записать параметры в файл\n%1\n%2").arg(options_.settingsFile, saved.failure));
}

MainWindow::LoadOutcome MainWindow::takeDocument(const QString& fileName, LoadedDocument document) {
    if (document.status != LoadStatus::Loaded) {
        forgetDocument();
        QString text;
        switch (document.status) {
        case LoadStatus::CannotOpen: text = QStringLiteral("Невозможно открыть файл\n%1").arg(fileName); break;
        case LoadStatus::CannotDeleteCopy: text = QStringLiteral("Невозможно удалить временный файл!"); break;
        case LoadStatus::UnknownFormat: text = QStringLiteral("Неизвестный формат файла"); break;
        default:
            text = QStringLiteral("Невозможно записать временную копию файла\n%1\n%2").arg(fileName, document.failure);
            break;
        }
        message(QMessageBox::Critical, QStringLiteral("Ошибка"), text);
        return document.status == LoadStatus::CannotOpen ? LoadOutcome::Unreadable : LoadOutcome::Failed;
    }

    sourceFileName_ = fileName;
    identity_ = document.identity;
    ui_->RichEdit1->setLines(std::move(document.lines));
    records_ = std::move(document.records);
    ui_->MCheck->setEnabled(true);
    setOutputEnabled(false);
    if (ui_->PageControl1->currentWidget() == ui_->TabSheet2) ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
    formatVersion_ = versionFromHeader(lineText(0), formatVersion_);
    shortFileName_ = QFileInfo(fileName).fileName();
    ui_->PanelFName->setText(fileName);
    clearFieldDisplay();
    recordForms_->forgetDocument();
    if (document.nulLine > 0)
        message(QMessageBox::Warning, QStringLiteral("Предупреждение"),
                QStringLiteral("В строке %1 файла стоит символ с кодом 0.\n"
                               "Текст файла после этого символа не показывается и не проверяется.")
                    .arg(document.nulLine));
    return LoadOutcome::Loaded;
}

// A failed load leaves nothing of the file before it to check, save or print.
void MainWindow::forgetDocument() {
    sourceFileName_.clear();
    identity_.reset();
    shortFileName_.clear();
    ui_->PanelFName->clear();
    ui_->MCheck->setEnabled(false);
    setOutputEnabled(false);
    clearFieldDisplay();
    recordForms_->forgetDocument();
}

// The check and the control number read the file on disk, the text view
// and "Сохранить" the copy taken when it was read: the file has to be read
// again once it changes. One that can no longer be read is left to the
// check and the control number, which say so.
bool MainWindow::changedOnDisk() const {
    return identityOf(sourceFileName_) != identity_ &&
           fileio::InputFile::open(QFile::encodeName(sourceFileName_).toStdString()).has_value();
}

int MainWindow::lineCount() const {
    return ui_->RichEdit1->lineCount();
}

QString MainWindow::lineText(int lineIndex) const {
    return ui_->RichEdit1->lineText(lineIndex);
}

QString MainWindow::field(int lineIndex, int field, FieldMode mode) const {
    return fieldOf(lineText(lineIndex), field, mode);
}

void MainWindow::saveFile() {
    saveDialog_->selectFile(shortFileName_);
    if (saveDialog_->exec() != QDialog::Accepted || saveDialog_->selectedFiles().isEmpty()) return;
    const QString target = saveDialog_->selectedFiles().front();
    if (QFileInfo::exists(target) && !mayReplaceFile(this, target)) return;
    if (!copyAtHand(target)) return;
    if (QString why; !saveCopy(copyPath(), sourceFileName_, target, &why)) tellNotSaved(target, why);
}

// The copy taken when the file was read, which "Сохранить" writes: made
// again when the window's own folder went since, with the copy in it.
bool MainWindow::copyAtHand(const QString& target) {
    if (const int error = workFolder_.make()) {
        tellNotSaved(target, workFolderFailure(error));
        return false;
    }
    return workFolder_.path() == copyFolder_ || copyReadAgain(target);
}

// The file shown is read again into the new folder. One that changed since
// it was read is not what was checked: it is read again as a whole, to be
// checked again, and nothing is saved.
bool MainWindow::copyReadAgain(const QString& target) {
    LoadedDocument again;
    {
        WaitCursor wait;
        again = loadDocument(sourceFileName_, copyPath());
    }
    if (again.status == LoadStatus::Loaded && again.identity == identity_) {
        copyFolder_ = workFolder_.path();
        return true;
    }
    if (again.status == LoadStatus::CannotWriteCopy)
        tellNotSaved(target, again.failure);
    else
        readFile(sourceFileName_, Reading::BeforeOutput);
    return false;
}

void MainWindow::tellNotSaved(const QString& target, const QString& why) {
    message(QMessageBox::Critical, QStringLiteral("Ошибка"),
            QStringLiteral("Невозможно сохранить файл\n%1\n%2").arg(target, why));
}

void MainWindow::showCaretPosition() {
    // An empty view has no line to stand on.
    const int lines = lineCount();
    caretPanel_->setText(lines == 0 ? QString()
                                    : QStringLiteral("%1/%2").arg(ui_->RichEdit1->caretLine() + 1).arg(lines));
}

// The page "Форма документа" shows the record at the caret.
void MainWindow::showRecordForm() {
    if (ui_->PageControl1->currentWidget() == ui_->TabSheet2)
        recordForms_->showRecord(ui_->RichEdit1->caretLine());
}

void MainWindow::printPack() {
    if (changedOnDisk()) return readFile(sourceFileName_, Reading::BeforeOutput);
    const ParamSettings names = ParamSettings::load(options_.settingsFile);
    report::PrintRequest request;
    for (int line = 0; line < lineCount(); ++line) request.lines.append(lineText(line));
    request.formatVersion = formatVersion_;
    request.sourceFileName = sourceFileName_;
    request.signatures = {names.bossStatus, names.bossName, names.buxName, names.sdalName, names.zaplName};
    request.scalePercent = names.printerScale;
    report::printPack(request, this);
}

// ---- The check and its errors ---------------------------------------------

// The file on disk is checked: one changed since it was read is read again
// first, and checked then.
void MainWindow::runCheck() {
    if (changedOnDisk()) return readFile(sourceFileName_, Reading::BeforeCheck);
    checkDocument();
}

void MainWindow::checkDocument() {
    // The library writes into the window's own folder, where no other
    // copy's check can take the place of what it wrote; made again when it
    // went since the file was read.
    if (const int error = workFolder_.make()) {
        setOutputEnabled(false);
        showErrorRows({});
        message(QMessageBox::Critical, QStringLiteral("Ошибка"),
                QStringLiteral("Проверку файла не удалось завершить\n%1").arg(workFolderFailure(error)));
        return;
    }
    const QString reportFolder = withSeparator(workFolder_.path());
    const QString reportFile = reportFolder + QLatin1String(kErrorsFileName);
    // Messages name the report files where the user looks for them.
    const QString shownFolder = withSeparator(options_.dataFolder);
    // A check that writes no report must not be read as the one before it.
    removeReports(reportFolder);
    CheckOutcome outcome;
    int rows = 1;
    std::optional<QStringList> read;
    int readError = 0;
    ReportsPut put;
    {
        WaitCursor wait;
        const std::string file = codec::fromQString(sourceFileName_);
        const std::string folder = codec::fromQString(reportFolder);
        const CheckCall check = callCheck(options_.checkFile, file.c_str(), folder.c_str());
        outcome = decodeCheckResult(check.result, sourceFileName_, reportFolder, shownFolder, check.writeError);
        // The findings are read at once, and the report files then go
        // where the user looks for them.
        if (outcome.completed) {
            rows = std::max(1, outcome.errors + outcome.warnings);
            read = readErrorRows(reportFile, rows, readError);
            if (read) put = putReports(reportFolder, options_.dataFolder);
        }
    }
    setOutputEnabled(false);
    if (!outcome.completed) {
        showErrorRows({});
        message(QMessageBox::Critical, QStringLiteral("Ошибка"), outcome.failure);
        return;
    }
    // What was checked may not be what the view shows.
    if (identityOf(sourceFileName_) != identity_) {
        showErrorRows({});
        message(QMessageBox::Warning, QStringLiteral("Предупреждение"),
                QStringLiteral("Файл изменён во время проверки.\nПроверьте его ещё раз.\n%1").arg(sourceFileName_));
        tellReportsNotPut(put);
        return;
    }

    if (outcome.errors == 0) {
        setOutputEnabled(true);
        message(QMessageBox::Information, QStringLiteral("Сообщение"), QStringLiteral("Ошибок не обнаружено."));
    } else {
        message(QMessageBox::Critical, QStringLiteral("Предупреждение"),
                QStringLiteral("Обнаружены ошибки! ( %1 )").arg(outcome.errors));
    }

    tellReportsNotPut(put);
    if (!read) {
        // Nothing was put: what the data folder holds is an earlier check's.
        showErrorRows({});
        message(QMessageBox::Critical, QStringLiteral("Ошибка"),
                QStringLiteral("Невозможно прочитать отчёт проверки\n%1\n%2\nФайлы отчёта в папке данных не заменены.")
                    .arg(shownFolder + QLatin1String(kErrorsFileName),
                         QString::fromStdString(fileio::reasonText(readError))));
        return;
    }
    QStringList list = *read;
    while (list.size() < rows) list.append(QString());
    showErrorRows(list);
    ui_->ErrorsGr->setFocus();
    gotoError(0);
}

// The check's findings are shown all the same: only the copy of its report
// for the user is missing, or late.
void MainWindow::tellReportsNotPut(const ReportsPut& put) {
    if (put.ok()) return;
    const QString then = put.outcome == ReportsPut::Outcome::NotReplaced
                             ? QStringLiteral("Ни один из них не заменён.")
                             : QStringLiteral("Замена будет завершена при следующей проверке или следующем запуске программы.");
    message(QMessageBox::Critical, QStringLiteral("Ошибка"),
            QStringLiteral("Невозможно записать файлы отчёта\n%1\n%2\n%3\n%4")
                .arg(QDir(options_.dataFolder).filePath(QLatin1String(kReportFiles[0])),
                     QDir(options_.dataFolder).filePath(QLatin1String(kReportFiles[1])), put.reason, then));
}

// A new list: what the field display and the form in sight showed belonged
// to the old one.
void MainWindow::showErrorRows(const QStringList& rows) {
    errorRows_ = rows;
    errorIndex_ = ErrorIndex(rows);
    clearFieldDisplay();
    recordForms_->clearCurrentError();
    showRecordForm();
    const QSignalBlocker quiet(ui_->ErrorsGr->selectionModel());
    // The list always has a row to stand on, empty when there is nothing.
    errorList_->setStringList(rows.isEmpty() ? QStringList{QString()} : rows);
    ui_->ErrorsGr->setCurrentIndex(errorList_->index(0));
}

void MainWindow::gotoError(int row) {
    if (row < 0 || row >= errorList_->rowCount()) return;
    const ErrorPosition position = positionOf(errorRows_.value(row));
    if (position.line == 0 || position.field == 0) {
        clearFieldDisplay();
        recordForms_->clearCurrentError();
        return;
    }
    selectLineStart(position.line);
    showRecordForm();
    ui_->EditRecv->setText(field(position.line - 1, position.field, FieldMode::AsWritten));
    if (const auto caption = fieldCaption(position.letter, position.field, formatVersion_)) {
        fieldPanel_->setText(caption->status);
        ui_->EditRecv->setToolTip(caption->status);
        ui_->Label1->setText(caption->label);
        recordForms_->showError(position.letter, position.field, position.line);
        revealError();
    } else {
        clearFieldDisplay();
        recordForms_->clearCurrentError();
    }
}

// Scrolls the form to the chosen error's field or cell.
void MainWindow::revealError() {
    if (ui_->PageControl1->currentWidget() != ui_->TabSheet2) return;
    // A form just built has yet to be laid out: its places are known after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (const auto area = recordForms_->showCurrentError()) {
        constexpr int kMargin = 8;
        formScroller_->ensureVisible(area->center().x(), area->center().y(), area->width() / 2 + kMargin,
                                     area->height() / 2 + kMargin);
    }
}

// Marks the start of a line (from 1): its first five characters, or as many
// as it has.
void MainWindow::selectLineStart(int line) {
    if (line < 1 || line > lineCount()) return;
    ui_->RichEdit1->select(line - 1, 0, 5);
}

void MainWindow::clearFieldDisplay() {
    fieldPanel_->clear();
    ui_->EditRecv->clear();
    ui_->EditRecv->setToolTip(QString());
    ui_->Label1->clear();
}

bool MainWindow::hasError(int field, int line) const { return errorIndex_.hasError(field, line); }

QSet<int> MainWindow::lineErrorFields(int lineIndex) const { return errorIndex_.lineFields(lineIndex); }

}  // namespace veskor
