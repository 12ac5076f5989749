#include "print_command.h"

#include "codec/cp1251.h"
#include "nortak.h"
#include "report_content.h"
#include "report_document.h"
#include "report_preview.h"

#include <QMessageBox>
#include <QPrinter>

#include <exception>
#include <optional>

namespace veskor::report {

namespace {

std::string cp1251(const QString& text) { return codec::fromUtf8(text.toStdString()); }

QString fromCp1251(const char* text) { return QString::fromStdString(codec::toUtf8(text ? text : "")); }

std::optional<ReportContent> buildContent(const PrintRequest& request) {
    const ControlNumberFunction controlNumber = request.controlNumber ? request.controlNumber : &CONTROLNUMBER;
    const std::string fileName = cp1251(request.sourceFileName);
    const QString number = fromCp1251(controlNumber(fileName.c_str()));
    if (number.isEmpty()) return std::nullopt;
    return buildReportContent(request.lines, request.formatVersion, number);
}

bool preview(const PrintRequest& request, QWidget* parent) {
    const std::optional<ReportContent> content = buildContent(request);
    if (!content) return false;
    const ReportDocument document(*content, request.signatures, request.scalePercent);
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    ReportPreview window(document, printer, parent);
    window.exec();
    return true;
}

}  // namespace

bool printPack(const PrintRequest& request, QWidget* parent) {
    bool shown = false;
    try {
        shown = preview(request, parent);
    } catch (const std::exception&) {
        shown = false;
    }
    if (!shown) QMessageBox::critical(parent, QStringLiteral("Ошибка"), QString::fromUtf8(kPrinterErrorText));
    return shown;
}

}  // namespace veskor::report
