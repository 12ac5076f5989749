#include "error_cell_delegate.h"

#include "field_marks.h"

#include <QPainter>

namespace veskor::frames {

ErrorCellDelegate::ErrorCellDelegate(std::function<bool(int, int)> isFaulty, QObject* parent)
    : QStyledItemDelegate(parent), isFaulty_(std::move(isFaulty)) {}

void ErrorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!isFaulty_(index.row(), index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, selected ? kCurrentColour : kErrorColour);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

}  // namespace veskor::frames
