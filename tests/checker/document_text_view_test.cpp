// The text view of the opened document, driven by keys and clicks and read
// back from what it paints and what it puts on the clipboard.
#include "document_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QPaintEngine>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace veskor {
namespace {

const QStringList kLines = {
    QStringLiteral("ЗГЛВ=1.3="),
    QStringLiteral("<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="),
    QStringLiteral("ТИПД=ПУ-2=1= = = =>"),
    QStringLiteral("<ПУ-2=И=123456789= = =1=2001122=01/06/2025=2=2025="),
    QStringLiteral("ДВИЖ=ПЕТРОВ=П=П=3150475A001PB8=01/05/2025=01= = = =>"),
};

// A paint device that keeps only the text drawn on it: what a paint lays
// out, character by character.
class TextCounter : public QPaintDevice {
public:
    // Returns the mutable engine from a const function, as QPaintDevice asks; every paint on one
    // counter adds to the same text.
    QPaintEngine* paintEngine() const override { return &engine_; }
    // Counted in UTF-16 units of the text drawn so far, summed over every paint made on this
    // counter.
    qint64 characters() const { return engine_.text.size(); }
    const QString& text() const { return engine_.text; }

protected:
    // A 2000-by-2000 pixel device at 96 dpi and ratio 1, large enough that the viewport's render
    // is never clipped by the device itself; any other metric reads as 0.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 2000;
        case PdmWidthMM:
        case PdmHeightMM: return 500;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Accepts every paint and ignores state, pixmaps and polygons, so backgrounds and highlights
    // cost nothing and only text items are recorded.
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // Each text item appends its characters in the order drawn, so the sum is what the paint
        // laid out, not what the line holds.
        void drawTextItem(const QPointF&, const QTextItem& item) override { text += item.text(); }
        Type type() const override { return User; }
        QString text;
    };
    mutable Engine engine_;
};

class DocumentTextViewTest : public ::testing::Test {
protected:
    // A fixed-width font makes every character one cell wide, which at() and the cell arithmetic
    // of the long-line test rely on; the window must be active before key clicks reach it.
    void SetUp() override {
        view = std::make_unique<DocumentTextView>();
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view->resize(600, 300);
        view->setLines(kLines);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
    }

    int lineHeight() const { return view->fontMetrics().height(); }
    // The point in the viewport before a character of a line, both from 0.
    QPoint at(int line, int column) const {
        const int x = view->fontMetrics().horizontalAdvance(kLines.value(line).left(column));
        return {4 + x, 4 + line * lineHeight() + lineHeight() / 2};
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view.get(), k, modifiers); }

    std::unique_ptr<DocumentTextView> view;
};

TEST_F(DocumentTextViewTest, KeysMoveTheCaretAndShiftSelects) {
    key(Qt::Key_End);
    key(Qt::Key_Down);  // a longer line: the caret keeps its column
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{1, 9}));
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedText(), QStringLiteral("000007=123456789=ООО РОМАШКА=1= = =1=\nТИПД=ПУ-2"));
    key(Qt::Key_Home);
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{2, 0}));
    EXPECT_TRUE(view->selectedText().isEmpty()) << "a move without Shift drops the selection";
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{4, int(kLines[4].size())}));
    key(Qt::Key_Right);
    // Right at the end of the last line has no next line to go to.
    EXPECT_EQ(view->caretLine(), 4) << "the end of the text stops the caret";
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedText(), QStringLiteral(">"));
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Left);
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{0, 0}));
}

TEST_F(DocumentTextViewTest, SelectAllCopiesTheWholeText) {
    QApplication::clipboard()->clear();
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kLines.join(u'\n'));
}

TEST_F(DocumentTextViewTest, ClicksPlaceTheCaretAndDragsSelect) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(2, 2));
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{2, 2}));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(1, 0));
    QTest::mouseMove(view->viewport(), at(1, 5));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(1, 5));
    EXPECT_EQ(view->selectedText(), QStringLiteral("<ПАЧК"));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at(4, 7));
    EXPECT_EQ(view->selectedText(), QStringLiteral("ПЕТРОВ"));
    // Below the last line is the last line.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 290));
    EXPECT_EQ(view->caretLine(), 4);
}

TEST_F(DocumentTextViewTest, TheSelectionIsPaintedOnItsOwnLine) {
    view->select(3, 0, 5);
    const QImage shown = view->viewport()->grab().toImage();
    const QColor highlight = view->palette().color(QPalette::Highlight);
    const auto highlighted = [&](int line) {
        const int y = at(line, 0).y();
        for (int x = 0; x < at(line, 10).x(); ++x)
            if (shown.pixelColor(x, y) == highlight) return true;
        return false;
    };
    EXPECT_TRUE(highlighted(3));
    EXPECT_FALSE(highlighted(2));
    EXPECT_FALSE(highlighted(4));
    EXPECT_EQ(view->selectedText(), QStringLiteral("<ПУ-2"));
}

// A million lines: the view takes them at once and shows any of them.
TEST_F(DocumentTextViewTest, ALongDocumentScrollsToAnyLine) {
    QStringList lines;
    for (int i = 0; i < 1'000'000; ++i) lines.append(QStringLiteral("ДВИЖ=%1=").arg(i));
    view->setLines(lines);
    EXPECT_EQ(view->lineCount(), 1'000'000);
    view->select(700'000, 0, 5);
    const QScrollBar* bar = view->verticalScrollBar();
    EXPECT_LE(bar->value(), 700'000);
    // The scroll bar counts lines, so a value no greater than 700,000 and a page past it put the
    // line in sight.
    EXPECT_GT(bar->value() + bar->pageStep(), 700'000) << "the selected line is in sight";
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->caretLine(), 999'999);
    EXPECT_EQ(bar->value(), bar->maximum());
    key(Qt::Key_PageUp);
    // Page Up moves the caret by one page of lines, the scroll bar's page step.
    EXPECT_EQ(view->caretLine(), 999'999 - bar->pageStep());
    view->clear();
    EXPECT_EQ(view->lineCount(), 0);
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{0, 0}));
    EXPECT_EQ(bar->maximum(), 0);
}

// A line of many megabytes: a paint and a click cost the characters in
// sight, wherever in the line they are; the line can still be selected and
// copied whole.
TEST_F(DocumentTextViewTest, ALineOfManyMegabytesCostsTheCharactersInSight) {
    // 5 + 20,000,000 + 7 characters; End puts the caret at column 20,000,012.
    const QString line = QStringLiteral("ДВИЖ=") + QString(20'000'000, u'7') + QStringLiteral("=КОНЕЦ=");
    view->setLines({kLines[0], line, kLines[2]});
    const int cell = view->fontMetrics().horizontalAdvance(u'W');
    // Three lines, each at most the viewport's width in cells plus four cells either side of its
    // edges; a paint that laid out a whole line would exceed this by millions.
    const qint64 inSight = 3 * (view->viewport()->width() / cell + 4);
    const auto paint = [&] {
        TextCounter counter;
        view->viewport()->render(&counter);
        EXPECT_LE(counter.characters(), inSight);
        return counter.text();
    };
    // At the start the view shows the left end, so the first line is painted from its first
    // character.
    EXPECT_TRUE(paint().startsWith(kLines[0]));

    key(Qt::Key_Down);
    key(Qt::Key_End);
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{1, int(line.size())}));
    EXPECT_TRUE(paint().contains(QStringLiteral("7=КОНЕЦ=")));

    // A click three characters before the end of the line, in sight.
    const int column = int(line.size()) - 3;
    // The character's left edge in content pixels, less the horizontal scroll and plus the 4-pixel
    // margin; the extra pixel keeps the click inside the cell before that character.
    const int x = 4 + int(qint64(column) * cell - view->horizontalScrollBar()->value()) + 1;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, at(1, 0).y()));
    EXPECT_EQ(view->caret(), (DocumentTextView::Position{1, column}));

    key(Qt::Key_Home, Qt::ShiftModifier);
    // A paint with a selection of millions of characters, which still has to stay within the
    // characters in sight.
    paint();
    EXPECT_EQ(view->selectedText(), line.left(column));
}

}  // namespace
}  // namespace veskor
