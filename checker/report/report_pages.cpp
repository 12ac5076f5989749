/*
 * Provides the shared output paths of ReportPages on top of a subclass's paintPage: printing to a
 * paged device, rendering one page to an image, and saving and loading a report file. save records
 * each page into a QPicture and streams a header of magic, version and page count, then the
 * pictures. loadReport checks that header and reads the pictures into a SavedReport, which replays
 * them under the same paintPage contract. Each path sets up a painter whose unit is the paper unit
 * and whose origin is the sheet's corner.
 */
#include "report_pages.h"

#include "report_layout.h"

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"

#include <QDataStream>
#include <QFile>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace veskor::report {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr quint32 kSavedReportMagic = 0x5A554C52;  // "ZULR"
constexpr qint32 kSavedReportVersion = 1;
// Bounds the page vector that loadReport allocates from the count before any picture is read.
constexpr qint32 kMaxSavedPages = 100000;

// Pages recorded as drawings, as a saved report file holds them.
class SavedReport : public ReportPages {
public:
    explicit SavedReport(std::vector<QPicture> pages) : pages_(std::move(pages)) {}

    int pageCount() const override { return int(pages_.size()); }
    void paintPage(QPainter& painter, int index) const override {
        if (index < 0 || index >= pageCount()) return;
        const QPicture& picture = pages_[size_t(index)];
        // Playing a picture scales it from the resolution it was recorded at
        // to the device's; the painter already maps paper units, so undo that.
        const QPaintDevice* device = painter.device();
        painter.save();
        // For a picture recorded at 72 dpi and played on a 96 dpi device, playing enlarges it by
        // 96/72, and this scale of 72/96 cancels that.
        painter.scale(qreal(picture.logicalDpiX()) / device->logicalDpiX(),
                      qreal(picture.logicalDpiY()) / device->logicalDpiY());
        painter.drawPicture(0, 0, picture);
        painter.restore();
    }

private:
    std::vector<QPicture> pages_;
};

}  // namespace

bool ReportPages::print(QPagedPaintDevice& device, int firstPage, int lastPage) const {
    // Set before begin, so the painter opens on an A4 portrait page with no margins.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The device's own unit to paper units. A printer that keeps margins of
    // its own paints from the corner of its printable area, not the sheet's.
    const QPageLayout layout = device.pageLayout();
    const QRect sheet = layout.fullRectPixels(device.logicalDpiX());
    const QRect paintable = layout.paintRectPixels(device.logicalDpiX());
    // If the device's paintable area starts 50 pixels in, shifting by −50 puts the origin back at
    // the sheet's corner.
    painter.translate(-paintable.left(), -paintable.top());
    // At 600 dpi, an A4 sheet 4961 pixels wide gives about 2.36 pixels per paper unit.
    painter.scale(sheet.width() / kPaperWidth, sheet.height() / kPaperHeight);
    // Clamped to the pages that exist. When first is past last the loop draws nothing, and the
    // painter is still ended.
    const int first = std::max(firstPage, 1) - 1, last = std::min(lastPage, pageCount()) - 1;
    for (int i = first; i <= last; ++i) {
        // begin already opened the first page, so a new page is asked for only between pages.
        if (i > first && !device.newPage()) return false;
        paintPage(painter, i);
    }
    return painter.end();
}

QImage ReportPages::pageImage(int index, int dotsPerInch) const {
    // At 300 dpi this is 300 / 25.4 / 10 ≈ 1.181 dots per unit, giving a 2480 × 3508 image.
    const double dotsPerUnit = dotsPerInch / kMillimetresPerInch / 10;
    QImage image(int(kPaperWidth * dotsPerUnit + 0.5), int(kPaperHeight * dotsPerUnit + 0.5), QImage::Format_RGB32);
    // 300 dpi is stored as 300 / 0.0254 ≈ 11811 dots per metre.
    image.setDotsPerMeterX(int(dotsPerInch / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dotsPerInch / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dotsPerUnit, dotsPerUnit);
    paintPage(painter, index);
    return image;
}

bool ReportPages::save(const QString& fileName, QString* why) const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // loadReport sets the same stream version, so the pictures read back in the format they were
    // written.
    out.setVersion(QDataStream::Qt_6_0);
    // The count precedes the pictures, and loadReport checks it against kMaxSavedPages.
    out << kSavedReportMagic << kSavedReportVersion << qint32(pageCount());
    for (int i = 0; i < pageCount(); ++i) {
        QPicture picture;
        QPainter painter(&picture);
        paintPage(painter, i);
        // Ending the painter completes the recording before the picture is streamed.
        painter.end();
        out << picture;
    }
    // The pages are gathered in memory first: only that can fail here.
    if (out.status() != QDataStream::Ok) {
        *why = QString::fromStdString(fileio::reasonText(ENOMEM));
        return false;
    }
    const fileio::WriteResult written = fileio::writeWholeFile(QFile::encodeName(fileName).toStdString(),
                                                               {bytes.constData(), std::size_t(bytes.size())});
    *why = written.ok() ? QString() : QString::fromStdString(written.reason());
    return written.ok();
}

std::unique_ptr<ReportPages> loadReport(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0, count = 0;
    in >> magic >> version >> count;
    // A count of 0 is rejected too, so a file with no pages does not load.
    if (in.status() != QDataStream::Ok || magic != kSavedReportMagic || version != kSavedReportVersion ||
        count < 1 || count > kMaxSavedPages)
        return nullptr;
    std::vector<QPicture> pages(static_cast<size_t>(count));
    for (QPicture& page : pages) in >> page;
    // A stream that ran short of any picture leaves its status not Ok, so a single check after all
    // the reads rejects a truncated file.
    if (in.status() != QDataStream::Ok) return nullptr;
    return std::make_unique<SavedReport>(std::move(pages));
}

}  // namespace veskor::report
