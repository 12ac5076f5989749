// Paints the grid cells of faulty fields: light pink, or maroon for the
// cell of the error chosen in the error list, whichever cell is the grid's
// current one. The mark is asked of the frame for the cell's logical
// column, so columns the user moves keep their marks.
#pragma once

#include "field_marks.h"

#include <QStyledItemDelegate>

#include <functional>

namespace veskor::frames {

class ErrorCellDelegate : public QStyledItemDelegate {
public:
    // markOf(row, column): the cell's row and logical column in the model.
    ErrorCellDelegate(std::function<Mark(int row, int column)> markOf, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<Mark(int, int)> markOf_;
};

}  // namespace veskor::frames
