/*
 * A read-only text view drawn by hand on a scroll area's viewport, where every character takes one
 * cell as wide as 'W'. setLines hands it the whole text; the selection is the span between anchor_
 * and caret_, taken in order with std::minmax. Key, mouse and menu input all end in moveCaret,
 * which clamps the place, scrolls it into sight, restarts the blink and repaints. The vertical
 * scroll bar counts lines and the horizontal one pixels, so a column's place on screen is its
 * index times the cell width, less the horizontal scroll. Painting draws only the lines and
 * columns in sight.
 */
#include "document_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace veskor {
namespace {

constexpr int kMargin = 4;  // around the text, as a plain-text view leaves

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A place on the screen, held to what a painter's coordinates can take: a
// point of a line far out of sight lies just out of sight.
int onScreen(qint64 x) {
    // 1 << 24 is 16,777,216 pixels: column 10,000,000 with cells of 8 would be 80,000,000, and is
    // drawn at 16,777,216, still past any viewport.
    constexpr qint64 kFar = 1 << 24;
    return int(std::clamp(x, -kFar, kFar));
}

}  // namespace

DocumentTextView::DocumentTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Keys that type text are ignored by keyPressEvent, so input methods are turned off.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    horizontalScrollBar()->setSingleStep(20);
    updateScrollBars();
}

void DocumentTextView::setLines(QStringList lines) {
    lines_ = std::move(lines);
    widestLine_ = 0;
    // The width is counted in characters; updateScrollBars turns it into pixels with the cell
    // width.
    for (const QString& line : std::as_const(lines_)) widestLine_ = std::max(widestLine_, int(line.size()));
    // The old caret, selection and scroll may lie outside the new lines, so all start again at the
    // top.
    anchor_ = caret_ = {};
    wantedColumn_ = 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    // Emitted even when the caret was already at the start, unlike moveCaret, which emits only on
    // a move.
    emit cursorPositionChanged();
}

void DocumentTextView::select(int line, int column, int length) {
    // The anchor is clamped here and the caret's end by moveCaret, so a length past the line stops
    // at its end: line "abc", column 1, length 10 selects columns 1 to 3.
    anchor_ = {std::clamp(line, 0, std::max(0, lineCount() - 1)), 0};
    anchor_.column = std::clamp(column, 0, int(lineText(anchor_.line).size()));
    moveCaret({anchor_.line, anchor_.column + length}, true);
}

void DocumentTextView::selectAll() {
    anchor_ = {};
    const int last = std::max(0, lineCount() - 1);
    moveCaret({last, int(lineText(last).size())}, true);
}

QString DocumentTextView::selectedText() const {
    const auto [from, to] = std::minmax(anchor_, caret_);
    if (from.line == to.line) return lineText(from.line).mid(from.column, to.column - from.column);
    QStringList parts{lineText(from.line).mid(from.column)};
    // Lines strictly between the two ends are valid indices, so they are read directly.
    for (int line = from.line + 1; line < to.line; ++line) parts.append(lines_[line]);
    parts.append(lineText(to.line).left(to.column));
    // The lines hold no line ends, so copied text takes '\n' between them.
    return parts.join(u'\n');
}

void DocumentTextView::copy() const {
    if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

// ---- Geometry ----------------------------------------------------------------

int DocumentTextView::lineHeight() const { return std::max(1, fontMetrics().height()); }

// The lines that fit whole into the viewport, at least one.
int DocumentTextView::visibleLines() const {
    // A viewport 404 pixels high with lines of 16 shows (404 - 4) / 16 = 25 lines.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight());
}

// At least 1, as columns are found by dividing by it.
int DocumentTextView::cellWidth() const { return std::max(1, fontMetrics().horizontalAdvance(u'W')); }

DocumentTextView::ColumnSpan DocumentTextView::visibleColumns(int length, qint64 scrolled, int width, int cellWidth) {
    // One column before and two after the exact range are kept so characters cut by either edge
    // are still drawn: scrolled 100, width 200, cell 8 gives columns 11 to 39, each held to the
    // line's length.
    const qint64 first = std::clamp<qint64>(scrolled / cellWidth - 1, 0, length);
    const qint64 end = std::clamp<qint64>((scrolled + width) / cellWidth + 2, first, length);
    return {int(first), int(end)};
}

// The caret's place in a line nearest to `x`, counted from the text's left edge.
int DocumentTextView::columnAt(int line, int x) const {
    const int cell = cellWidth();
    // Adding half a cell picks the nearest gap between characters: with cells of 8, x = 11 gives
    // column 1 and x = 12 gives column 2.
    return int(std::clamp<qint64>((qint64(x) + cell / 2) / cell, 0, lineText(line).size()));
}

DocumentTextView::Position DocumentTextView::positionAt(const QPoint& point) const {
    const int offset = point.y() - kMargin;
    // A point above the top margin counts as the line before the first shown, so dragging upward
    // reaches it; the line is then held to the text.
    const int line = verticalScrollBar()->value() + (offset < 0 ? -1 : offset / lineHeight());
    const int clamped = std::clamp(line, 0, std::max(0, lineCount() - 1));
    return {clamped, columnAt(clamped, point.x() - kMargin + horizontalScrollBar()->value())};
}

qint64 DocumentTextView::xOf(const Position& position) const { return qint64(position.column) * cellWidth(); }

QRect DocumentTextView::caretRect() const {
    const int top = kMargin + (caret_.line - verticalScrollBar()->value()) * lineHeight();
    return {onScreen(kMargin - horizontalScrollBar()->value() + xOf(caret_)), top, 1, lineHeight()};
}

void DocumentTextView::updateScrollBars() {
    const int shown = visibleLines();
    QScrollBar* vertical = verticalScrollBar();
    // The range lets the last line sit at the bottom: 100 lines with 25 shown give 0 to 75.
    vertical->setRange(0, std::max(0, lineCount() - shown));
    vertical->setPageStep(shown);
    // The widest line is the one of most characters.
    const qint64 textWidth = qint64(widestLine_) * cellWidth() + 2 * kMargin + 1;
    QScrollBar* horizontal = horizontalScrollBar();
    // Held to INT_MAX because a scroll bar takes an int.
    horizontal->setRange(0, int(std::clamp<qint64>(textWidth - viewport()->width(), 0, INT_MAX)));
    horizontal->setPageStep(viewport()->width());
}

void DocumentTextView::ensureCaretVisible() {
    QScrollBar* vertical = verticalScrollBar();
    const int shown = visibleLines();
    if (caret_.line < vertical->value())
        vertical->setValue(caret_.line);
    else if (caret_.line >= vertical->value() + shown)
        vertical->setValue(caret_.line - shown + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    const qint64 x = xOf(caret_);
    // The text area without its margins, at least 1.
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    if (x < horizontal->value())
        horizontal->setValue(int(std::min<qint64>(x, INT_MAX)));
    else if (x > horizontal->value() + width)
        horizontal->setValue(int(std::min<qint64>(x - width, INT_MAX)));
}

// ---- The caret -----------------------------------------------------------------

void DocumentTextView::moveCaret(Position to, bool keepAnchor) {
    // Up, Down and the page keys may go past either end; they stop at the first or last line.
    to.line = std::clamp(to.line, 0, std::max(0, lineCount() - 1));
    to.column = std::clamp(to.column, 0, int(lineText(to.line).size()));
    // The view repaints even when the caret stays, as the anchor may have changed; only the signal
    // waits for a move.
    const bool moved = to != caret_;
    caret_ = to;
    if (!keepAnchor) anchor_ = to;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    if (moved) emit cursorPositionChanged();
}

// Every move shows the caret at once; each blink lasts half the system's flash time, and a flash
// time of 0 or less leaves it shown without blinking.
void DocumentTextView::restartBlink() {
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void DocumentTextView::timerEvent(QTimerEvent* event) {
    // Other timers go to the base class.
    if (event->timerId() != blink_.timerId()) return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    // Only the caret's rectangle is repainted; paintEvent then skips the lines above it.
    viewport()->update(caretRect());
}

void DocumentTextView::focusInEvent(QFocusEvent* event) {
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void DocumentTextView::focusOutEvent(QFocusEvent* event) {
    blink_.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

// ---- Input ---------------------------------------------------------------------

void DocumentTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return copy();
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    // Shift extends the selection by keeping the anchor; Ctrl changes only Home and End.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool wholeText = event->modifiers() & Qt::ControlModifier;
    const int last = std::max(0, lineCount() - 1);
    const int length = int(lineText(caret_.line).size());
    Position to = caret_;
    bool vertical = false;
    switch (event->key()) {
    case Qt::Key_Left:
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = {to.line - 1, int(lineText(to.line - 1).size())};
        break;
    case Qt::Key_Right:
        if (to.column < length)
            ++to.column;
        else if (to.line < last)
            to = {to.line + 1, 0};
        break;
    // Up and Down take wantedColumn_ below, so moving through a short line comes back to the old
    // column on a longer one.
    case Qt::Key_Up: to.line -= 1; vertical = true; break;
    case Qt::Key_Down: to.line += 1; vertical = true; break;
    case Qt::Key_PageUp:
        to.line -= visibleLines();
        // A page key scrolls the view by a page as well as moving the caret; the scroll bar holds
        // the value to its range.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleLines());
        vertical = true;
        break;
    case Qt::Key_PageDown:
        to.line += visibleLines();
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleLines());
        vertical = true;
        break;
    case Qt::Key_Home: to = wholeText ? Position{} : Position{to.line, 0}; break;
    case Qt::Key_End: to = wholeText ? Position{last, int(lineText(last).size())} : Position{to.line, length}; break;
    // Ignored so the parent can handle the key.
    default: return event->ignore();
    }
    if (vertical) to.column = wantedColumn_;
    moveCaret(to, extend);
    // Only a move that is not vertical sets the column to come back to, after moveCaret has
    // clamped it.
    if (!vertical) wantedColumn_ = caret_.column;
}

void DocumentTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    wantedColumn_ = caret_.column;
}

void DocumentTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    moveCaret(positionAt(event->position().toPoint()), true);
    wantedColumn_ = caret_.column;
}

// A double click selects the word under the pointer.
void DocumentTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const Position at = positionAt(event->position().toPoint());
    const QString text = lineText(at.line);
    int start = at.column;
    int end = at.column;
    while (start > 0 && isWordCharacter(text[start - 1])) --start;
    while (end < text.size() && isWordCharacter(text[end])) ++end;
    select(at.line, start, end - start);
    wantedColumn_ = caret_.column;
}

void DocumentTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Qt's own text widgets' translation context, so the menu takes their translated words.
    QAction* copyText = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this,
                                       [this] { copy(); });
    copyText->setShortcut(QKeySequence::Copy);
    copyText->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                                  [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(lineCount() > 0);
    menu.exec(event->globalPos());
}

// ---- Drawing -------------------------------------------------------------------

void DocumentTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// paintEvent places everything from the scroll bars' values, so a scroll only repaints.
void DocumentTextView::scrollContentsBy(int, int) { viewport()->update(); }

void DocumentTextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const QPalette& colours = palette();
    const int height = lineHeight();
    const int cell = cellWidth();
    const int scrolled = horizontalScrollBar()->value();
    const auto xAt = [&](int column) { return onScreen(kMargin - scrolled + qint64(column) * cell); };
    const auto [from, to] = std::minmax(anchor_, caret_);
    // Only the lines of the part to be painted: a blink of the caret paints its own line.
    const int skipped = std::max(0, (event->rect().top() - kMargin) / height);
    const int bottom = event->rect().bottom();
    for (int line = verticalScrollBar()->value() + skipped, y = kMargin + skipped * height;
         line < lineCount() && y <= bottom; ++line, y += height) {
        const QString& text = lines_[line];
        const ColumnSpan shown = visibleColumns(int(text.size()), scrolled, viewport()->width(), cell);
        const int baseline = y + metrics.ascent();
        const bool selected = from != to && from.line <= line && line <= to.line;
        // The selected part of the line, held to the part in sight.
        int start = shown.end, end = shown.end;
        if (selected) {
            start = std::clamp(line == from.line ? from.column : 0, shown.first, shown.end);
            end = std::clamp(line == to.line ? to.column : int(text.size()), start, shown.end);
        }
        if (selected) {
            // A selection that goes on to the next line takes this line's end too.
            const bool toLineEnd = line < to.line && end == int(text.size());
            painter.fillRect(QRect(xAt(start), y, xAt(end) - xAt(start) + (toLineEnd ? cell : 0), height),
                             colours.highlight());
        }
        painter.setPen(colours.color(QPalette::Text));
        // Up to three runs: before the selection, after it, and the selected part in the
        // highlighted colour.
        painter.drawText(xAt(shown.first), baseline, text.mid(shown.first, start - shown.first));
        painter.drawText(xAt(end), baseline, text.mid(end, shown.end - end));
        if (start < end) {
            painter.setPen(colours.color(QPalette::HighlightedText));
            painter.drawText(xAt(start), baseline, text.mid(start, end - start));
        }
        // The caret is drawn only on its line and only while shown and focused, so a blink clears
        // it on its next repaint.
        if (line == caret_.line && caretShown_ && hasFocus()) painter.fillRect(caretRect(), colours.text());
    }
}

}  // namespace veskor
