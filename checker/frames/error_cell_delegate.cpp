#include "error_cell_delegate.h"

#include <QPainter>

namespace veskor::frames {

ErrorCellDelegate::ErrorCellDelegate(std::function<Mark(int, int)> markOf, QObject* parent)
    : QStyledItemDelegate(parent), markOf_(std::move(markOf)) {}

void ErrorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Mark mark = markOf_(index.row(), index.column());
    if (mark == Mark::Normal) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool current = mark == Mark::Current;
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, current ? kCurrentColour : kErrorColour);
    painter->setPen(current ? kCurrentTextColour : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

}  // namespace veskor::frames
