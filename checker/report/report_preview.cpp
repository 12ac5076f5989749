#include "report_preview.h"

#include "report_document.h"
#include "report_page_view.h"
#include "report_pages.h"
#include "replace_question.h"
#include "ui_report_preview.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include "file_output/whole_file.h"

namespace veskor::report {

namespace {

// A printer with nowhere to print: no printer is installed and no file was
// chosen. Starting to paint on it fails and leaves it busy, so that it would
// refuse the file or printer chosen afterwards; it is never started.
bool hasNoDestination(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
}

// One thread for every build, kept for the program's life rather than one
// of the shared pool's threads, which come and go: each thread allocates
// from a memory pool of its own in the C library, and one that a build
// filled is used again by the next build instead of growing a new one.
struct BuildThread : QThreadPool {
    BuildThread() {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};
Q_GLOBAL_STATIC(BuildThread, buildThread)

// The kind of file "Сохранить" writes follows the extension typed; a name
// with another extension or none takes the type chosen in the dialog, and
// a name without one gets that type's extension.
struct SaveTarget {
    QString fileName;
    bool savedReport;
};

SaveTarget saveTarget(QString fileName, bool savedReportChosen) {
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("zrp"), Qt::CaseInsensitive) == 0) return {fileName, true};
    if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) return {fileName, false};
    if (suffix.isEmpty()) fileName += savedReportChosen ? QStringLiteral(".zrp") : QStringLiteral(".pdf");
    return {fileName, savedReportChosen};
}

using DocumentPromise = QPromise<std::unique_ptr<ReportDocument>>;

// Runs beside the window: it reads only its own copy of the content, and
// the document it hands over is not touched here afterwards. A document
// that cannot be built gives no result.
void buildDocument(DocumentPromise& promise, const ReportContent& content, const Signatures& signatures,
                   int scalePercent) {
    const auto cancelled = [&promise] { return promise.isCanceled(); };
    try {
        auto document = std::make_unique<ReportDocument>(content, signatures, scalePercent, cancelled);
        if (!cancelled()) promise.addResult(std::move(document));
    } catch (const std::exception&) {
    }
}

}  // namespace

QThreadPool& reportBuildThread() { return *buildThread(); }

ReportPreview::ReportPreview(ReportContent content, Signatures signatures, int scalePercent, QPrinter& printer,
                             QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::ReportPreview>()),
      building_(new QFutureWatcher<std::unique_ptr<ReportDocument>>(this)),
      printer_(printer) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    view_ = new ReportPageView(ui_->PreviewArea);
    view_->setObjectName(QStringLiteral("Preview"));
    ui_->PreviewLayout->addWidget(view_);
    connect(view_, &ReportPageView::currentPageChanged, this, &ReportPreview::showPageState);

    const struct {
        QToolButton* button;
        QStyle::StandardPixmap icon;
    } icons[] = {
        {ui_->ButtonFirst, QStyle::SP_MediaSkipBackward}, {ui_->ButtonPrev, QStyle::SP_MediaSeekBackward},
        {ui_->ButtonNext, QStyle::SP_MediaSeekForward},   {ui_->ButtonLast, QStyle::SP_MediaSkipForward},
        {ui_->ButtonSave, QStyle::SP_DialogSaveButton},  {ui_->ButtonLoad, QStyle::SP_DialogOpenButton},
    };
    for (const auto& [button, icon] : icons) {
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    connect(ui_->ButtonFit, &QToolButton::clicked, view_, &ReportPageView::fitInView);
    connect(ui_->Button100, &QToolButton::clicked, this, [this] { view_->setZoomFactor(1.0); });
    connect(ui_->ButtonWidth, &QToolButton::clicked, view_, &ReportPageView::fitToWidth);
    connect(ui_->ButtonFirst, &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(ui_->ButtonPrev, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(ui_->ButtonNext, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(ui_->ButtonLast, &QToolButton::clicked, this, [this] { goToPage(pageCount()); });
    connect(ui_->ButtonSetup, &QToolButton::clicked, this, &ReportPreview::setupPrinter);
    connect(ui_->ButtonPrint, &QToolButton::clicked, this, &ReportPreview::printReport);
    connect(ui_->ButtonSave, &QToolButton::clicked, this, &ReportPreview::saveReport);
    connect(ui_->ButtonLoad, &QToolButton::clicked, this, &ReportPreview::loadSavedReport);
    connect(ui_->ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    // Page keys turn the pages wherever the focus is in the window.
    const struct {
        QKeySequence key;
        QToolButton* button;
    } keys[] = {
        {QKeySequence(Qt::Key_Home), ui_->ButtonFirst},   {QKeySequence(Qt::Key_PageUp), ui_->ButtonPrev},
        {QKeySequence(Qt::Key_PageDown), ui_->ButtonNext}, {QKeySequence(Qt::Key_End), ui_->ButtonLast},
    };
    for (const auto& [key, button] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }

    view_->setCursor(Qt::BusyCursor);
    connect(building_, &QFutureWatcherBase::finished, this, &ReportPreview::buildingEnded);
    building_->setFuture(
        QtConcurrent::run(&reportBuildThread(), &buildDocument, std::move(content), std::move(signatures), scalePercent));
    showPageState();
}

// A build still running is given up and waited for: it must not outlive
// the window that would take its pages. (A build whose document was taken
// is no longer running, and waiting for it would never end.)
ReportPreview::~ReportPreview() {
    if (!building_->isRunning()) return;
    building_->cancel();
    building_->waitForFinished();
}

void ReportPreview::buildingEnded() {
    built_ = true;
    ui_->BuildProgress->hide();
    view_->unsetCursor();
    QFuture<std::unique_ptr<ReportDocument>> built = building_->future();
    if (built.isCanceled()) return;
    if (built.resultCount() == 0) {
        printerError();
        reject();
        return;
    }
    document_ = built.takeResult();
    if (!loaded_) showPages(document_.get());
}

void ReportPreview::showPages(const ReportPages* pages) {
    shown_ = pages;
    view_->setPages(pages);
    showPageState();
}

// Printing and saving take the whole report: asked for while its pages are
// still being built, they wait for them, the window answering meanwhile.
// False when there are no pages after all: the build failed.
bool ReportPreview::waitForPages() {
    if (!shown_ && !built_) {
        QEventLoop waiting;
        connect(building_, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    return shown_ != nullptr;
}

int ReportPreview::currentPage() const { return view_->currentPage(); }

int ReportPreview::pageCount() const { return view_->pageCount(); }

void ReportPreview::goToPage(int page) {
    view_->setCurrentPage(page);
    showPageState();
}

void ReportPreview::showPageState() {
    const int page = currentPage(), count = pageCount();
    ui_->LabelPage->setText(count > 0 ? QStringLiteral("Страница %1 из %2").arg(page).arg(count) : QString());
    ui_->ButtonFirst->setEnabled(page > 1);
    ui_->ButtonPrev->setEnabled(page > 1);
    ui_->ButtonNext->setEnabled(page < count);
    ui_->ButtonLast->setEnabled(page < count);
}

void ReportPreview::setupPrinter() {
    if (!waitForPages()) return;
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(ui_->ButtonSetup->toolTip());
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    preparePrinter(printer_);
}

void ReportPreview::printReport() {
    if (hasNoDestination(printer_)) {
        printerError();
        return;
    }
    if (!waitForPages()) return;
    int first = 1, last = pageCount();
    if (printer_.printRange() == QPrinter::PageRange && printer_.fromPage() > 0) {
        first = printer_.fromPage();
        last = std::min(printer_.toPage(), last);
    } else if (printer_.printRange() == QPrinter::CurrentPage) {
        first = last = currentPage();
    }
    if (!shown_->print(printer_, first, last)) printerError();
}

void ReportPreview::saveReport() {
    QFileDialog dialog(this, ui_->ButtonSave->toolTip());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QString::fromUtf8(kPdfFilter), QString::fromUtf8(kSavedReportFilter)});
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog would ask about the name typed, which may yet get an
    // extension: the name written is asked about here instead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const SaveTarget target = saveTarget(dialog.selectedFiles().constFirst(),
                                         dialog.selectedNameFilter() == QString::fromUtf8(kSavedReportFilter));
    if (QFileInfo::exists(target.fileName) && !mayReplaceFile(this, target.fileName)) return;
    if (!waitForPages()) return;
    QString why;
    if (!target.savedReport) savePdf(target.fileName);
    else if (!shown_->save(target.fileName, &why)) cannotSave(target.fileName, why);
}

// The document is made in memory and written whole, so that a file cut
// short never takes the place of one the user had.
void ReportPreview::savePdf(const QString& fileName) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(windowTitle());
        writer.setCreator(QStringLiteral("Veskor"));
        if (!shown_->print(writer)) return printerError();
    }
    const QByteArray& bytes = pdf.data();
    const fileio::WriteResult written =
        fileio::writeWholeFile(QFile::encodeName(fileName).toStdString(), {bytes.constData(), std::size_t(bytes.size())});
    if (!written.ok()) cannotSave(fileName, QString::fromStdString(written.reason()));
}

void ReportPreview::cannotSave(const QString& fileName, const QString& why) {
    QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Невозможно сохранить файл\n%1\n%2").arg(fileName, why));
}

void ReportPreview::loadSavedReport() {
    QFileDialog dialog(this, ui_->ButtonLoad->toolTip());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8(kSavedReportFilter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    std::unique_ptr<ReportPages> pages = loadReport(dialog.selectedFiles().constFirst());
    if (!pages) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Неизвестный формат файла"));
        return;
    }
    loaded_ = std::move(pages);
    showPages(loaded_.get());
}

void ReportPreview::printerError() {
    QMessageBox::critical(this, QStringLiteral("Ошибка"), QString::fromUtf8(kPrinterErrorText));
}

void preparePrinter(QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
}

}  // namespace veskor::report
