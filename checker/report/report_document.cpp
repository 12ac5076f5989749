/*
 * Turns a pack's content into pages and draws any one of them. The constructor clamps the scale,
 * builds the bands from the content and signatures, then lays them out; the members are
 * initialised in declaration order, so pages_ is computed from bands_ and scale_ already set.
 * paintPage moves to the margins, scales, draws the header, then draws each placed band at its
 * top.
 */
#include "report_document.h"

#include "band_painter.h"

#include <QPainter>

#include <algorithm>

namespace veskor::report {

namespace {

constexpr int kMinScale = 75;
constexpr int kMaxScale = 100;

}  // namespace

// A scale of 120 becomes 100 (1.0); 50 becomes 75 (0.75).
ReportDocument::ReportDocument(const ReportContent& content, const Signatures& signatures, int scalePercent,
                               const BuildCancelled& cancelled)
    : controlNumber_(content.controlNumber),
      scale_(std::clamp(scalePercent, kMinScale, kMaxScale) / 100.0),
      bands_(reportBands(content, signatures, cancelled)),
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
        // Tops come from paginate already multiplied by the scale, and the painter scales again,
        // so dividing by scale_ cancels it. At 0.75, a top of 600 becomes 800 and is drawn 600
        // down.
        painter.translate(0, kPageHeaderHeight + placed.top / scale_);
        paintBand(painter, bands_[size_t(placed.band)]);
        painter.restore();
    }
    painter.restore();
}

}  // namespace veskor::report
