#include "document_rows_model.h"

#include <algorithm>

namespace veskor::frames {

DocumentRowsModel::DocumentRowsModel(std::span<const GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

void DocumentRowsModel::showRows(const FormSource& source, int firstLine, int count) {
    count = std::max(count, 0);
    // The same rows again: the grid keeps its place and reads them anew as
    // it paints.
    if (&source == source_ && firstLine == firstLine_ && count == count_) return;
    beginResetModel();
    source_ = &source;
    firstLine_ = firstLine;
    count_ = count;
    endResetModel();
}

void DocumentRowsModel::clear() {
    beginResetModel();
    source_ = nullptr;
    firstLine_ = 0;
    count_ = 0;
    endResetModel();
}

int DocumentRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(count_, 1); }

int DocumentRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DocumentRowsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !source_ || !index.isValid() || index.row() >= count_) return {};
    const GridColumn& column = columns_[size_t(index.column())];
    if (column.field == 0) return QString::number(index.row() + 1);
    return source_->field(firstLine_ + index.row(), column.field, column.mode);
}

QVariant DocumentRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    return QString::fromUtf16(columns_[size_t(section)].heading);
}

}  // namespace veskor::frames
