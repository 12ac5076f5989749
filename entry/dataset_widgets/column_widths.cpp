/*
 * Works out, from font metrics, the pixel widths of grid columns and line edits and the height of
 * a grid's header. widestValue picks a sample string for a column's type. gridColumnWidth measures
 * that sample in the grid's font and weighs it against the caption in the header's bold font, on
 * one line or split over two. headerHeightFor lays each caption out word-wrapped at its section's
 * present width. wrapCaptions reruns it whenever sections resize or change in number.
 * lineEditWidthFor and fitLineEdit turn a text's width into an edit width through the edit's
 * style.
 */
#include "column_widths.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <limits>

#include "codec/cp1251_qt.h"
#include "dataset/number_format.h"

namespace ambrel::dataset {
namespace {

// A middling Cyrillic capital: the text columns hold capitals.
constexpr char16_t kCapital = u'Н';

// Uses the column's display format when it has one and the plain form otherwise, then converts the
// code-page text into a QString.
QString numberText(double value, const ColumnDef& column) {
    const std::string text =
        column.displayFormat.empty() ? plainNumber(value) : formatNumber(value, column.displayFormat);
    return codec::toQString(text);
}

// Starts from the int32 range, narrows it to int16 for Int16 columns, and lets the column's bounds
// override either. Both ends are formatted and the longer one by character count wins; a tie goes
// to the high end. Example: an Int16 column without bounds gives "-32768" (6 characters) against
// "32767" (5), so the low end is chosen.
QString widestNumber(const ColumnDef& column) {
    double low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    if (column.type == ColumnType::Int16) {
        low = std::numeric_limits<std::int16_t>::min();
        high = std::numeric_limits<std::int16_t>::max();
    }
    if (column.bounds) {
        low = column.bounds->min;
        high = column.bounds->max;
    }
    const QString a = numberText(low, column), b = numberText(high, column);
    return a.size() > b.size() ? a : b;
}

// Twice the style's header margin plus two pixels; width and height both use this same sum.
int headerMargins(const QHeaderView& header) {
    return 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) + 2;
}

// The header shows the caption of the current column in bold.
QFontMetrics captionFont(const QHeaderView& header) {
    // A copy of the header's font made bold, so that a caption measured here also fits when drawn
    // bold.
    QFont bold = header.font();
    bold.setBold(true);
    return QFontMetrics(bold);
}

// Captions up to this many digits wide stay on one line.
constexpr int kShortCaption = 10;

}  // namespace

// Text columns fall out of the switch and get min(column.width, characters) copies of one
// character. Example: a width-80 column asked for 56 characters yields 56 capitals, or 56 zeros
// when it is masked or its name starts with N.
QString widestValue(const ColumnDef& column, int characters) {
    switch (column.type) {
        case ColumnType::Date: return QStringLiteral("00/00/0000");
        case ColumnType::DateTime: return QStringLiteral("00/00/0000 00:00:00");
        case ColumnType::Int16:
        case ColumnType::Int32:
        case ColumnType::Float:
        case ColumnType::AutoInc: return widestNumber(column);
        case ColumnType::Text: break;
    }
    const bool digits = !column.editMask.empty() || column.name.starts_with('N');
    return QString(std::min(column.width, characters), digits ? QChar(u'0') : QChar(kCapital));
}

int twoLineWidth(const QFontMetrics& font, const QString& text) {
    int best = font.horizontalAdvance(text);
    for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1))
        best = std::min(best, std::max(font.horizontalAdvance(text.left(at)), font.horizontalAdvance(text.mid(at + 1))));
    return best;
}

int gridColumnWidth(const QTableView& grid, const QString& caption, const ColumnDef& column) {
    // The cell's text keeps the focus frame's margin and a pixel on either
    // side, and the grid line one more.
    const int cell = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    // The cell lays its text out in fractions of a pixel: a rounded-down
    // width would cut the last character off.
    const int values =
        int(std::ceil(QFontMetricsF(grid.font()).horizontalAdvance(widestValue(column, kGridCharacters)))) + cell;
    const QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics font = captionFont(header);
    const int oneLine = font.horizontalAdvance(caption) + headerMargins(header);
    const int shortCaption = font.horizontalAdvance(QString(kShortCaption, u'0')) + headerMargins(header);
    // A caption no wider than the values or a ten-digit string stays on one line. Example: values
    // 80, short caption 90, caption 85 gives 85. A caption of 150 instead falls through and is
    // split over two lines, but never narrower than the values.
    if (oneLine <= std::max(values, shortCaption)) return std::max(values, oneLine);
    return std::max(values, twoLineWidth(font, caption) + headerMargins(header));
}

// Starts at one bold line and takes the tallest word-wrapped caption over the visible sections,
// then adds the margins and two pixels. Without a model the header keeps one line.
int headerHeightFor(const QTableView& grid) {
    const QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics font = captionFont(header);
    int height = font.height();
    const QAbstractItemModel* model = grid.model();
    for (int c = 0; model && c < model->columnCount(); ++c) {
        if (header.isSectionHidden(c)) continue;
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        // The width is at least one pixel, so a section narrower than its margins still gets a
        // valid rectangle. The tall 65536-pixel room lets the bounding rectangle grow to as many
        // lines as wrapping needs.
        const QRect room(0, 0, std::max(1, header.sectionSize(c) - headerMargins(header)), 1 << 16);
        height = std::max(height, font.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, caption).height());
    }
    return height + headerMargins(header) + 2;
}

int lineEditWidthFor(const QLineEdit& edit, const QString& text) {
    const QMargins margins = edit.textMargins() + edit.contentsMargins();
    // The edit keeps two pixels on either side of its text.
    const QSize contents(edit.fontMetrics().horizontalAdvance(text) + 4 + margins.left() + margins.right(),
                         edit.fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // The frame width counts only when the edit draws a frame. The style's sizeFromContents then
    // adds whatever else the style puts around the contents.
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &edit).width();
}

}  // namespace ambrel::dataset

namespace ambrel::dataset {

// Word-wrap alignment lets captions break. The lambda reapplies the minimum height after each
// resize or change in section count. Connecting it with the grid as context ends the connections
// when the grid is destroyed. The first call sizes the header for the present columns.
void wrapCaptions(QTableView& grid) {
    QHeaderView& header = *grid.horizontalHeader();
    header.setDefaultAlignment(Qt::Alignment(QFlag(Qt::AlignCenter | Qt::TextWordWrap)));
    const auto fit = [&grid] { grid.horizontalHeader()->setMinimumHeight(headerHeightFor(grid)); };
    QObject::connect(&header, &QHeaderView::sectionResized, &grid, fit);
    QObject::connect(&header, &QHeaderView::sectionCountChanged, &grid, fit);
    fit();
}

void fitLineEdit(QLineEdit& edit, const QString& text) {
    const int width = lineEditWidthFor(edit, text);
    // The width only ever grows: a wider minimum stays, and a maximum below the needed width is
    // raised so the edit can reach it.
    if (edit.minimumWidth() < width) edit.setMinimumWidth(width);
    if (edit.maximumWidth() < width) edit.setMaximumWidth(width);
}

}  // namespace ambrel::dataset
