// The printout's modal preview window "Печать ЗУЛ": the pages with zoom and
// page controls, printer setup, printing and saving as PDF. It shows, prints
// and saves one report document through the same drawing.
#pragma once

#include <QDialog>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace Ui {
class ReportPreview;
}

namespace veskor::report {

class ReportDocument;
class ReportPages;

inline constexpr char kPrinterErrorText[] = "Ошибка принтера!";
inline constexpr char kPdfFilter[] = "PDF (*.pdf)";
inline constexpr char kSavedReportFilter[] = "Отчёт ЗУЛ (*.zrp)";

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The printer is the one the preview draws on and prints with; the
    // document and the printer outlive the window. "Загрузить" replaces the
    // pages shown and printed by those of a saved report.
    ReportPreview(const ReportDocument& document, QPrinter& printer, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument& document() const { return document_; }
    // The pages shown and printed: the document's, or a loaded report's.
    const ReportPages& shownPages() const { return *shown_; }
    int currentPage() const;  // from 1
    int pageCount() const;
    QPrintPreviewWidget* previewWidget() const { return preview_; }

private:
    void printReport();
    void setupPrinter();
    void saveReport();
    void loadSavedReport();
    void goToPage(int page);
    void showPageState();
    void printerError();

    std::unique_ptr<Ui::ReportPreview> ui_;
    const ReportDocument& document_;
    std::unique_ptr<ReportPages> loaded_;
    const ReportPages* shown_;
    QPrinter& printer_;
    QPrintPreviewWidget* preview_;
};

// Prepares a printer for the report: A4 portrait, drawn on the whole sheet.
void preparePrinter(QPrinter& printer);

}  // namespace veskor::report
