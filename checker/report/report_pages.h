// Pages of a printout, whatever draws them: printed on any paged device
// (printer, PDF, preview) through one path, drawn as pictures, and kept in
// a saved report file that the preview can load again.
#pragma once

#include <QImage>
#include <QString>

#include <climits>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace veskor::report {

class ReportPages {
public:
    virtual ~ReportPages() = default;

    virtual int pageCount() const = 0;
    // Draws page `index` (from 0) with a painter whose unit is the paper
    // unit (a tenth of a millimetre) and whose origin is the sheet's
    // top-left corner.
    virtual void paintPage(QPainter& painter, int index) const = 0;

    // Prints pages firstPage..lastPage (from 1; all by default): A4
    // portrait, drawn on the whole sheet. False when the device cannot be
    // painted on.
    bool print(QPagedPaintDevice& device, int firstPage = 1, int lastPage = INT_MAX) const;

    // One page as a picture, white paper, at a resolution in dots per inch.
    QImage pageImage(int index, int dotsPerInch) const;

    // Writes the pages as a saved report file, whole
    // (file_output/whole_file.h): a file that is there stays as it was
    // unless the whole report took its place. False, and why in the user's
    // words, when it could not be written.
    bool save(const QString& fileName, QString* why) const;
};

// The pages of a saved report file; null when the file cannot be read or
// is no saved report.
std::unique_ptr<ReportPages> loadReport(const QString& fileName);

}  // namespace veskor::report
