// The text view of the opened document: its lines, read-only, without
// wrapping. Only the lines in sight are laid out and painted, and of a line
// only the characters in sight, so a file of a million lines or a line of
// many megabytes shows as soon as it is read; the reader still has what a
// plain-text view offers: a caret moved by keys and clicks, a selection that
// can be copied, both scroll bars and the wheel. The view's font is
// fixed-width: every character takes the width of one cell, so a place in a
// line is found by arithmetic, never by measuring the text before it.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QStringList>

namespace veskor {

class DocumentTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A place in the text: a line and a character of it, both from 0.
    struct Position {
        int line = 0;
        int column = 0;
        friend bool operator==(const Position&, const Position&) = default;
        friend auto operator<=>(const Position&, const Position&) = default;
    };

    // The characters of a line that are in sight: from `first` up to `end`.
    struct ColumnSpan {
        int first = 0;
        int end = 0;
        friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
    };

    explicit DocumentTextView(QWidget* parent = nullptr);

    // The characters of a line of `length` characters, each `cellWidth`
    // pixels wide, that show in `width` pixels of text scrolled `scrolled`
    // pixels to the left: whole cells, with one more on either side for a
    // glyph that reaches into its neighbour.
    static ColumnSpan visibleColumns(int length, qint64 scrolled, int width, int cellWidth);

    // Shows these lines with the caret on the first one.
    void setLines(QStringList lines);
    void clear() { setLines({}); }

    int lineCount() const { return int(lines_.size()); }
    QString lineText(int line) const { return lines_.value(line); }
    QString toPlainText() const { return lines_.join(u'\n'); }

    Position caret() const { return caret_; }
    int caretLine() const { return caret_.line; }
    // Selects `length` characters of a line from `column` on, the caret
    // after them, and scrolls them into sight.
    void select(int line, int column, int length);
    void selectAll();
    // The selected text, lines joined by "\n".
    QString selectedText() const;
    void copy() const;

signals:
    void cursorPositionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int lineHeight() const;
    int cellWidth() const;
    int visibleLines() const;
    int columnAt(int line, int x) const;
    Position positionAt(const QPoint& point) const;
    qint64 xOf(const Position& position) const;
    QRect caretRect() const;
    void moveCaret(Position to, bool keepAnchor);
    void ensureCaretVisible();
    void updateScrollBars();
    void restartBlink();
    bool hasSelection() const { return anchor_ != caret_; }

    QStringList lines_;
    int widestLine_ = 0;  // in characters
    Position anchor_;
    Position caret_;
    int wantedColumn_ = 0;  // kept while moving up and down through shorter lines
    bool caretShown_ = true;
    QBasicTimer blink_;
};

}  // namespace veskor
