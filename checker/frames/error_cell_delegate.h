// Paints the grid cells of faulty fields: light pink, or maroon while the
// cell is selected. Which cells are faulty is asked of the frame for the
// cell's logical column, so columns the user moves keep their marks.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace veskor::frames {

class ErrorCellDelegate : public QStyledItemDelegate {
public:
    // isFaulty(row, column): the cell's row and logical column in the model.
    ErrorCellDelegate(std::function<bool(int row, int column)> isFaulty, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<bool(int, int)> isFaulty_;
};

}  // namespace veskor::frames
