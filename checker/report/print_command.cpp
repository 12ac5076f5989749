#include "print_command.h"

#include "codec/cp1251_qt.h"
#include "nortak.h"
#include "report_content.h"
#include "report_preview.h"

#include <QMessageBox>
#include <QPrinter>

#include <exception>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veskor::report {

namespace {

std::optional<ReportContent> buildContent(const PrintRequest& request) {
    const ControlNumberFunction controlNumber = request.controlNumber ? request.controlNumber : &CONTROLNUMBER;
    const std::string fileName = codec::fromQString(request.sourceFileName);
    const char* const numberText = controlNumber(fileName.c_str());
    const QString number = codec::toQString(numberText ? numberText : "");
    if (number.isEmpty()) return std::nullopt;
    return buildReportContent(request.lines, request.formatVersion, number);
}

bool preview(const PrintRequest& request, QWidget* parent) {
    std::optional<ReportContent> content = buildContent(request);
    if (!content) return false;
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    ReportPreview window(std::move(*content), request.signatures, request.scalePercent, printer, parent);
    window.exec();
    return true;
}

// The C library keeps the memory that the closed preview's pages freed for
// its own later use, out of the system's reach; for a large pack that is
// the better part of a gigabyte, so it is handed back at once.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

bool printPack(const PrintRequest& request, QWidget* parent) {
    bool shown = false;
    try {
        shown = preview(request, parent);
    } catch (const std::exception&) {
        shown = false;
    }
    returnFreedMemory();
    if (!shown) QMessageBox::critical(parent, QStringLiteral("Ошибка"), QString::fromUtf8(kPrinterErrorText));
    return shown;
}

}  // namespace veskor::report
