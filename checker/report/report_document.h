// The printout of a pack, ready to draw: its bands laid out on A4 pages at
// the print scale. Preview, printer and PDF all draw through print(), so
// they show the same pages; drawing never changes what is printed.
#pragma once

#include "report_bands.h"
#include "report_content.h"
#include "report_layout.h"
#include "report_pages.h"

#include <QString>

#include <vector>

namespace veskor::report {

class ReportDocument : public ReportPages {
public:
    // scalePercent: the print scale, 75..100 (a value outside is held to it).
    // A document whose building was cancelled is incomplete.
    ReportDocument(const ReportContent& content, const Signatures& signatures, int scalePercent,
                   const BuildCancelled& cancelled = {});

    int pageCount() const override { return int(pages_.size()); }
    double scale() const { return scale_; }
    const QString& controlNumber() const { return controlNumber_; }
    const std::vector<Band>& bands() const { return bands_; }
    const std::vector<Page>& pages() const { return pages_; }

    void paintPage(QPainter& painter, int index) const override;

private:
    QString controlNumber_;
    double scale_;
    std::vector<Band> bands_;
    std::vector<Page> pages_;
};

}  // namespace veskor::report
