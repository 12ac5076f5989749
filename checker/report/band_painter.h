// Drawing the printout's bands and page header with a painter whose unit is
// the paper unit (a tenth of a millimetre), the band's top-left corner at
// the origin.
#pragma once

#include "report_bands.h"

#include <QString>

class QPainter;

namespace veskor::report {

// The family that prints as Arial: Liberation Sans has Arial's metrics.
inline constexpr char kReportFontFamily[] = "Liberation Sans";

void paintBand(QPainter& painter, const Band& band);

// "Стр. n" from the second page on (the description page has no number),
// and the file's control number in bold.
void paintPageHeader(QPainter& painter, int pageNumber, const QString& controlNumber);

}  // namespace veskor::report
