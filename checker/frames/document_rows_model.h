// The rows of one kind of the document a frame shows (its ДВИЖ, НЧСЛ or
// СТАЖ lines), as a grid's model: a cell is read from the loaded lines when
// the grid asks for it, so a grid costs what it shows, not the number of
// the document's rows, and holds nothing of them itself.
#pragma once

#include "form_source.h"

#include <QAbstractTableModel>

#include <span>

namespace veskor::frames {

// A grid column: its heading, the field it shows (0: the row's number in
// the document), how that field is read, the width the column was drawn
// with for a small 8-point screen font, and a text as wide as its widest
// usual value (empty when the drawn width says enough).
struct GridColumn {
    const char16_t* heading;
    int field;
    FieldMode mode;
    int width;
    const char16_t* widest = u"";
};

class DocumentRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DocumentRowsModel(std::span<const GridColumn> columns, QObject* parent);

    // Shows the `count` lines from line `firstLine` (from 0) of `source`,
    // one row each. With no lines the grid keeps one empty row.
    void showRows(const FormSource& source, int firstLine, int count);
    // No rows: one empty row.
    void clear();

    // The rows that are lines of the document: 0 for the empty row.
    int documentRows() const { return count_; }
    int firstLine() const { return firstLine_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::span<const GridColumn> columns_;
    const FormSource* source_ = nullptr;
    int firstLine_ = 0;
    int count_ = 0;
};

}  // namespace veskor::frames
