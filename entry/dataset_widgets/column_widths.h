// How wide a grid column or an edit must be to show a column's values and
// caption whole in the font it is drawn with. Widths come from the font's
// metrics, never from pixel counts made for one font.
#pragma once

#include <QString>

#include "dataset/schema.h"

class QFontMetrics;
class QLineEdit;
class QTableView;

namespace ambrel::dataset {

// Characters of a text column that are shown whole at least: in an edit,
// whose text scrolls, names, places and codes; in a grid cell, which cannot
// be scrolled, the explanations of the activity kinds and the like too.
// Longer free text (an address, the payer's name) goes past them.
inline constexpr int kEditCharacters = 28;
inline constexpr int kGridCharacters = 56;

// The widest value the column legally holds, as shown: a date, a number of
// its type's or bounds' widest range in its display format, or as many
// characters as the text column holds, up to the given number: digits for
// a masked column or a numeric code (a name beginning with N), capitals for
// the others.
QString widestValue(const ColumnDef& column, int characters);

// The narrowest width that shows the text in at most two lines, broken
// between words.
int twoLineWidth(const QFontMetrics& font, const QString& text);

// The width of a grid column that shows its widest value whole and its
// caption, in bold as the header shows the current column's, on one line
// when it is short and in at most two lines otherwise.
int gridColumnWidth(const QTableView& grid, const QString& caption, const ColumnDef& column);

// The height of the grid's header that shows its captions whole at the
// columns' present widths.
int headerHeightFor(const QTableView& grid);

// The grid's captions go over lines where a column is narrower than its
// caption, and its header grows to show them, whatever widths the columns
// take later.
void wrapCaptions(QTableView& grid);

// The width of the line edit at which it shows the text whole, its frame,
// margins and any button inside it included.
int lineEditWidthFor(const QLineEdit& edit, const QString& text);

// Widens the edit, if need be, to show the text whole.
void fitLineEdit(QLineEdit& edit, const QString& text);

}  // namespace ambrel::dataset
