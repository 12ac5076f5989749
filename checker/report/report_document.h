// The printout of a pack, ready to draw: its bands laid out on A4 pages at
// the print scale. Preview, printer and PDF all draw through print(), so
// they show the same pages; drawing never changes what is printed.
#pragma once

#include "report_bands.h"
#include "report_content.h"
#include "report_layout.h"

#include <QImage>
#include <QString>

#include <climits>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace veskor::report {

class ReportDocument {
public:
    // scalePercent: the print scale, 75..100 (a value outside is held to it).
    ReportDocument(const ReportContent& content, const Signatures& signatures, int scalePercent);

    int pageCount() const { return int(pages_.size()); }
    double scale() const { return scale_; }
    const std::vector<Band>& bands() const { return bands_; }
    const std::vector<Page>& pages() const { return pages_; }

    // Draws page `index` (from 0) with a painter whose unit is the paper
    // unit and whose origin is the sheet's top-left corner.
    void paintPage(QPainter& painter, int index) const;

    // Prints pages firstPage..lastPage (from 1; all by default) on a
    // printer, a PDF writer or a preview: A4 portrait, drawn on the whole
    // sheet. False when the device cannot be painted on.
    bool print(QPagedPaintDevice& device, int firstPage = 1, int lastPage = INT_MAX) const;

    // One page as a picture, white paper, at a resolution in dots per inch.
    QImage pageImage(int index, int dotsPerInch) const;

private:
    QString controlNumber_;
    double scale_;
    std::vector<Band> bands_;
    std::vector<Page> pages_;
};

}  // namespace veskor::report
