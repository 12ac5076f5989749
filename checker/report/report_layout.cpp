/*
 * Gives each band kind its full-scale height and stacks bands top to bottom onto pages. A new page
 * starts when a band asks for one before itself, when the band before it asked for one after, or
 * when the band would overrun the body.
 */
#include "report_layout.h"

namespace veskor::report {

double bandHeight(BandKind kind) {
    // Sized so that a ПУ-2 sheet holds its rows at full scale: the first
    // sheet header, heads and 35 rows, every later sheet heads and 40 rows.
    switch (kind) {
        case BandKind::Description: return 2500;
        case BandKind::Pu1: return 2600;
        case BandKind::Pu2Header: return 440;
        case BandKind::Pu2SheetHeading: return 200;
        case BandKind::Pu2Row: return 60;
        case BandKind::Pu2End: return 330;
        case BandKind::Pu3Header: return 900;
        case BandKind::Pu3AccrualHeading: return 230;
        case BandKind::Pu3AccrualRow: return 60;
        case BandKind::Pu3ServiceHeading: return 250;
        case BandKind::Pu3ServiceRow: return 60;
        case BandKind::Pu3End: return 380;
    }
    return 0;
}

std::vector<Page> paginate(const std::vector<Band>& bands, double scale) {
    // Only the header shrinks with the scale here, since band heights are scaled below. At scale
    // 1: 2970 − 79 − 79 − 60 = 2752; at 0.75: 2812 − 45 = 2767.
    const double body = kPrintableHeight - kPageHeaderHeight * scale;
    std::vector<Page> pages(1);
    double y = 0;
    bool pageEnded = false;
    for (int i = 0; i < int(bands.size()); ++i) {
        const Band& band = bands[size_t(i)];
        const double height = bandHeight(band.kind) * scale;
        const bool breakHere = pageEnded || band.newPageBefore || y + height > body;
        // A break on a still-empty page is ignored, so a first band that asks for a new page, or
        // one taller than the body, does not leave an empty page before it.
        if (breakHere && !pages.back().empty()) {
            pages.emplace_back();
            y = 0;
        }
        pages.back().push_back({i, y});
        y += height;
        // Remembered for the next band only, so a break after the last band adds no trailing page.
        pageEnded = band.newPageAfter;
    }
    return pages;
}

}  // namespace veskor::report
