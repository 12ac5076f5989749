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

inline constexpr char kPrinterErrorText[] = "Ошибка принтера!";

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The printer is the one the preview draws on and prints with; the
    // document and the printer outlive the window.
    ReportPreview(const ReportDocument& document, QPrinter& printer, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument& document() const { return document_; }
    int currentPage() const;  // from 1
    int pageCount() const;
    QPrintPreviewWidget* previewWidget() const { return preview_; }

private:
    void printReport();
    void setupPrinter();
    void saveReport();
    void goToPage(int page);
    void showPageState();
    void printerError();

    std::unique_ptr<Ui::ReportPreview> ui_;
    const ReportDocument& document_;
    QPrinter& printer_;
    QPrintPreviewWidget* preview_;
};

// Prepares a printer for the report: A4 portrait, drawn on the whole sheet.
void preparePrinter(QPrinter& printer);

}  // namespace veskor::report
