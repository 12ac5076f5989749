// The preview's pages, one under another on a grey ground, scrolled with the
// bar, the wheel and the page commands. Only the pages in sight are drawn,
// so a report of thousands of pages shows as soon as it is built.
#pragma once

#include <QAbstractScrollArea>
#include <QRectF>

namespace veskor::report {

class ReportPages;

class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Whole page in the window, the page's width across the window, or the
    // zoom set by hand (1 shows the sheet at its size on the screen).
    enum class Zoom { FitInView, FitToWidth, Custom };

    explicit ReportPageView(QWidget* parent = nullptr);

    // The pages shown, from the first; null shows none. They outlive the
    // view or are replaced before they go.
    void setPages(const ReportPages* pages);

    int pageCount() const;
    int currentPage() const;  // from 1; 0 with no pages
    void setCurrentPage(int page);

    Zoom zoomMode() const { return zoom_; }
    double zoomFactor() const;
    void fitInView();
    void fitToWidth();
    void setZoomFactor(double factor);

    // The page's place in the viewport.
    QRectF pageRect(int index) const;

signals:
    void currentPageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setZoom(Zoom zoom, double factor);
    double sheetWidth() const;   // at zoom 1, in pixels
    double sheetHeight() const;
    double pageStep() const;     // from one page's top to the next one's
    void layoutPages();
    void scrollToCurrent();
    int pageInSight() const;

    const ReportPages* pages_ = nullptr;
    Zoom zoom_ = Zoom::FitInView;
    double customFactor_ = 1;
    int current_ = 0;  // from 0
    bool scrolling_ = false;
};

}  // namespace veskor::report
