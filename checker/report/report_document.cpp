#include "report_document.h"

#include "band_painter.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace veskor::report {

namespace {

constexpr int kMinScale = 75;
constexpr int kMaxScale = 100;
constexpr double kMillimetresPerInch = 25.4;

}  // namespace

ReportDocument::ReportDocument(const ReportContent& content, const Signatures& signatures, int scalePercent)
    : controlNumber_(content.controlNumber),
      scale_(std::clamp(scalePercent, kMinScale, kMaxScale) / 100.0),
      bands_(reportBands(content, signatures)),
      pages_(paginate(bands_, scale_)) {}

void ReportDocument::paintPage(QPainter& painter, int index) const {
    if (index < 0 || index >= pageCount()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(kMarginLeft, kMarginTop);
    painter.scale(scale_, scale_);
    paintPageHeader(painter, index + 1, controlNumber_);
    for (const PlacedBand& placed : pages_[size_t(index)]) {
        painter.save();
        painter.translate(0, kPageHeaderHeight + placed.top / scale_);
        paintBand(painter, bands_[size_t(placed.band)]);
        painter.restore();
    }
    painter.restore();
}

bool ReportDocument::print(QPagedPaintDevice& device, int firstPage, int lastPage) const {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The device's own unit to paper units. A printer that keeps margins of
    // its own paints from the corner of its printable area, not the sheet's.
    const QPageLayout layout = device.pageLayout();
    const QRect sheet = layout.fullRectPixels(device.logicalDpiX());
    const QRect paintable = layout.paintRectPixels(device.logicalDpiX());
    painter.translate(-paintable.left(), -paintable.top());
    painter.scale(sheet.width() / kPaperWidth, sheet.height() / kPaperHeight);
    const int first = std::max(firstPage, 1) - 1, last = std::min(lastPage, pageCount()) - 1;
    for (int i = first; i <= last; ++i) {
        if (i > first && !device.newPage()) return false;
        paintPage(painter, i);
    }
    return painter.end();
}

QImage ReportDocument::pageImage(int index, int dotsPerInch) const {
    const double dotsPerUnit = dotsPerInch / kMillimetresPerInch / 10;
    QImage image(int(kPaperWidth * dotsPerUnit + 0.5), int(kPaperHeight * dotsPerUnit + 0.5), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dotsPerInch / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dotsPerInch / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dotsPerUnit, dotsPerUnit);
    paintPage(painter, index);
    return image;
}

}  // namespace veskor::report
