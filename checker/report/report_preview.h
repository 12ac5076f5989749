// The printout's modal preview window "Печать ЗУЛ": the pages with zoom and
// page controls, printer setup, printing and saving as PDF. It shows, prints
// and saves one report document through the same drawing. The document is
// built beside the window, which answers meanwhile and shows that it is busy
// until the pages are there; printing and saving asked for meanwhile wait
// for them.
#pragma once

#include "report_bands.h"
#include "report_content.h"

#include <QDialog>
#include <QFutureWatcher>

#include <memory>

class QPrinter;
class QThreadPool;

namespace Ui {
class ReportPreview;
}

namespace veskor::report {

class ReportDocument;
class ReportPageView;
class ReportPages;

inline constexpr char kPrinterErrorText[] = "Ошибка принтера!";
inline constexpr char kPdfFilter[] = "PDF (*.pdf)";
inline constexpr char kSavedReportFilter[] = "Отчёт ЗУЛ (*.zrp)";

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Starts building the document of the content at the scale (75..100).
    // The printer is the one the preview prints with; it outlives the
    // window. "Загрузить" replaces the pages shown and printed by those of a
    // saved report. Closing the window gives up a build still running.
    ReportPreview(ReportContent content, Signatures signatures, int scalePercent, QPrinter& printer,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The document built; null while it is being built.
    const ReportDocument* document() const { return document_.get(); }
    // The pages shown and printed: the document's, or a loaded report's;
    // null while there are none yet.
    const ReportPages* shownPages() const { return shown_; }
    int currentPage() const;  // from 1; 0 with no pages
    int pageCount() const;
    ReportPageView* pageView() const { return view_; }

private:
    void buildingEnded();
    void showPages(const ReportPages* pages);
    bool waitForPages();
    void printReport();
    void setupPrinter();
    void saveReport();
    void savePdf(const QString& fileName);
    void cannotSave(const QString& fileName, const QString& why);
    void loadSavedReport();
    void goToPage(int page);
    void showPageState();
    void printerError();

    std::unique_ptr<Ui::ReportPreview> ui_;
    QFutureWatcher<std::unique_ptr<ReportDocument>>* building_;
    std::unique_ptr<ReportDocument> document_;
    std::unique_ptr<ReportPages> loaded_;
    const ReportPages* shown_ = nullptr;
    bool built_ = false;  // the build has ended, with or without a document
    QPrinter& printer_;
    ReportPageView* view_;
};

// The one thread that builds the previews' documents, one after another.
QThreadPool& reportBuildThread();

// Prepares a printer for the report: A4 portrait, drawn on the whole sheet.
void preparePrinter(QPrinter& printer);

}  // namespace veskor::report
