// The printout's page geometry and how its bands fall onto pages. Lengths
// are in paper units, tenths of a millimetre on the sheet.
#pragma once

#include "report_bands.h"

#include <vector>

namespace veskor::report {

// A4 portrait with the report's margins.
inline constexpr double kPaperWidth = 2100;
inline constexpr double kPaperHeight = 2970;
inline constexpr double kMarginTop = 79;
inline constexpr double kMarginBottom = 79;
inline constexpr double kMarginLeft = 93;
inline constexpr double kMarginRight = 58;
inline constexpr double kPrintableWidth = kPaperWidth - kMarginLeft - kMarginRight;
inline constexpr double kPrintableHeight = kPaperHeight - kMarginTop - kMarginBottom;

// The page header, printed at the top of every page.
inline constexpr double kPageHeaderHeight = 60;

// The height of a band at full scale.
double bandHeight(BandKind kind);

// One page: the indexes of its bands, in print order, with their tops
// below the page header (at the given scale).
struct PlacedBand {
    int band;
    double top;
};
using Page = std::vector<PlacedBand>;

// Lays the bands out at a scale (0.75 .. 1: bands shrink, the paper and its
// margins do not). A band that does not fit below the ones before it starts
// a page; a band's page break is kept until something follows it, so a page
// is never left empty: not when a band fills a page exactly, not at the end.
std::vector<Page> paginate(const std::vector<Band>& bands, double scale);

}  // namespace veskor::report
