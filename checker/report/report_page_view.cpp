/*
 * Shows report pages stacked vertically in a scroll area, sized from the screen's logical DPI and
 * the zoom mode. layoutPages sizes the scroll bars from the page count and zoom, and
 * scrollToCurrent moves the bar to the current page. When the user scrolls, the current page
 * follows the page most in sight. Painting draws only the pages that meet the exposed area, each
 * through the page painter mapped to paper units. scrolling_ stops scrolls made by the view itself
 * from choosing the current page again.
 */
#include "report_page_view.h"

#include "report_layout.h"
#include "report_pages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace veskor::report {

namespace {

constexpr double kGap = 12;            // grey ground around and between pages, in pixels
constexpr double kUnitsPerInch = 254;  // paper units are tenths of a millimetre
constexpr double kMinZoom = 0.05;      // a window too small for a page still shows one

// Rounds up, and caps at INT_MAX so a very tall report at a high zoom does not turn into an
// out-of-range int.
int pixels(double length) { return int(std::min(std::ceil(length), double(INT_MAX))); }

}  // namespace

ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The bar always takes its room, so fitting a page to the width does not
    // bring it in or out and fit again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundRole(QPalette::Dark);
    viewport()->setBackgroundRole(QPalette::Dark);
    // paintEvent fills the exposed area itself before drawing pages.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

void ReportPageView::setPages(const ReportPages* pages) {
    pages_ = pages;
    // A new set of pages always opens at its first page.
    current_ = 0;
    layoutPages();
    scrollToCurrent();
    emit currentPageChanged();
}

int ReportPageView::pageCount() const { return pages_ ? pages_->pageCount() : 0; }

int ReportPageView::currentPage() const { return pageCount() > 0 ? current_ + 1 : 0; }

void ReportPageView::setCurrentPage(int page) {
    if (pageCount() == 0) return;
    // Page 0 gives index 0; page 9 of 5 gives index 4.
    const int index = std::clamp(page, 1, pageCount()) - 1;
    const bool changed = index != current_;
    current_ = index;
    // Scrolls even when the page is unchanged, so the page's top comes back to the window's top.
    scrollToCurrent();
    if (changed) emit currentPageChanged();
}

double ReportPageView::zoomFactor() const {
    const QSize room = viewport()->size();
    // At 96 dpi the sheet is 2100 / 254 × 96 ≈ 793.7 pixels wide. A viewport 800 wide gives (800 −
    // 24) / 793.7 ≈ 0.978.
    const double across = (room.width() - 2 * kGap) / sheetWidth();
    const double down = (room.height() - 2 * kGap) / sheetHeight();
    switch (zoom_) {
        // The smaller ratio makes both dimensions fit. The kMinZoom floor keeps pageStep positive,
        // and pageStep is used as a divisor.
        case Zoom::FitInView: return std::max(std::min(across, down), kMinZoom);
        case Zoom::FitToWidth: return std::max(across, kMinZoom);
        case Zoom::Custom: break;
    }
    // Fit modes keep the last custom factor, so it is not lost when fitting.
    return customFactor_;
}

void ReportPageView::fitInView() { setZoom(Zoom::FitInView, customFactor_); }

void ReportPageView::fitToWidth() { setZoom(Zoom::FitToWidth, customFactor_); }

void ReportPageView::setZoomFactor(double factor) { setZoom(Zoom::Custom, std::max(factor, kMinZoom)); }

void ReportPageView::setZoom(Zoom zoom, double factor) {
    zoom_ = zoom;
    customFactor_ = factor;
    layoutPages();
    scrollToCurrent();
}

double ReportPageView::sheetWidth() const { return kPaperWidth / kUnitsPerInch * logicalDpiX(); }

double ReportPageView::sheetHeight() const { return kPaperHeight / kUnitsPerInch * logicalDpiY(); }

double ReportPageView::pageStep() const { return sheetHeight() * zoomFactor() + kGap; }

QRectF ReportPageView::pageRect(int index) const {
    const double zoom = zoomFactor();
    const QSizeF size(sheetWidth() * zoom, sheetHeight() * zoom);
    const double width = size.width() + 2 * kGap;
    // Centred when the page and its gaps fit the width; otherwise placed by the horizontal scroll
    // position.
    const double left = width <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                     : kGap - horizontalScrollBar()->value();
    // Page i starts at kGap + i × pageStep in content coordinates, shifted up by the scroll
    // position.
    const double top = kGap + index * pageStep() - verticalScrollBar()->value();
    return {QPointF(left, top), size};
}

void ReportPageView::layoutPages() {
    const double zoom = zoomFactor();
    const QSize room = viewport()->size();
    // One gap above the first page, then each page followed by one gap.
    const int height = pixels(kGap + pageCount() * pageStep());
    const int width = pixels(sheetWidth() * zoom + 2 * kGap);
    // The range is the content that does not fit, so it is 0 when everything shows.
    verticalScrollBar()->setRange(0, std::max(0, height - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(std::max(1, room.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, width - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(std::max(1, room.width() / 20));
    viewport()->update();
}

// The current page's top at the window's top, as far as the bar goes.
void ReportPageView::scrollToCurrent() {
    // Setting the value calls scrollContentsBy at once; the flag keeps it from picking a page that
    // differs from current_.
    scrolling_ = true;
    verticalScrollBar()->setValue(int(std::lround(current_ * pageStep())));
    scrolling_ = false;
    viewport()->update();
}

// The page that takes most of the window; the first of those that take as much.
int ReportPageView::pageInSight() const {
    const int count = pageCount();
    const double bottom = viewport()->height();
    // Stays on current_ when no page shows any height, for example in a zero-height viewport.
    int best = current_;
    double bestHeight = 0;
    // Skips the pages wholly above the window. With scroll 1000, gap 12 and step 500, (988) / 500
    // gives 1, so the search starts at page 1.
    for (int i = std::max(0, int((verticalScrollBar()->value() - kGap) / pageStep())); i < count; ++i) {
        const QRectF page = pageRect(i);
        if (page.top() >= bottom) break;
        // The page's visible height, clipped to the viewport. The strict > keeps the first of
        // equal candidates.
        const double shown = std::min(page.bottom(), bottom) - std::max(page.top(), 0.0);
        if (shown > bestHeight) {
            bestHeight = shown;
            best = i;
        }
    }
    return best;
}

void ReportPageView::scrollContentsBy(int dx, int dy) {
    // Moves the pixels before the current page is re-evaluated.
    viewport()->scroll(dx, dy);
    if (scrolling_ || pageCount() == 0) return;
    const int inSight = pageInSight();
    if (inSight == current_) return;
    current_ = inSight;
    emit currentPageChanged();
}

void ReportPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutPages();
    scrollToCurrent();
}

void ReportPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The grey ground is laid first, then the pages are painted over it.
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    const int count = pageCount();
    if (count == 0) return;
    const QRectF exposed(event->rect());
    for (int i = std::max(0, int((verticalScrollBar()->value() - kGap) / pageStep())); i < count; ++i) {
        const QRectF page = pageRect(i);
        if (page.top() >= exposed.bottom()) break;
        if (!page.intersects(exposed)) continue;
        painter.fillRect(page, Qt::white);
        painter.save();
        painter.setClipRect(page & exposed);
        painter.translate(page.topLeft());
        // Maps paper units onto the page's pixels, which gives paintPage the unit and origin it
        // expects.
        painter.scale(page.width() / kPaperWidth, page.height() / kPaperHeight);
        pages_->paintPage(painter, i);
        painter.restore();
    }
}

}  // namespace veskor::report
