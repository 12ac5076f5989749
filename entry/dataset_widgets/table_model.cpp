/*
 * Presents a Table as a flat QAbstractTableModel. columns_ maps model columns to the schema
 * positions of non-hidden columns, and rows are the table's shown rows. As a table observer it
 * turns Reset, Moved and Field changes into the matching model signals. attachView keeps a view's
 * current row and the table's cursor in step both ways, and syncing_ stops the echo. setData moves
 * the cursor, puts the record into edit and sets the text; failures surface through
 * operationFailed, and every rejected text raises refusals_.
 */
#include "table_model.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "codec/cp1251_qt.h"

namespace ambrel::dataset {
namespace {

bool isNumber(ColumnType type) {
    return type == ColumnType::Int16 || type == ColumnType::Int32 || type == ColumnType::Float || type == ColumnType::AutoInc;
}

}  // namespace

// shownRows_ keeps the starting row count, so that a later Reset can tell whether the row count
// changed.
TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
    for (int c = 0; c < table_.columnCount(); ++c)
        if (!table_.column(c).hidden) columns_.push_back(c);
    shownRows_ = rowCount();
    table_.attach(this);
}

TableModel::~TableModel() { table_.detach(this); }

int TableModel::tableColumn(int modelColumn) const {
    return modelColumn >= 0 && modelColumn < int(columns_.size()) ? columns_[std::size_t(modelColumn)] : -1;
}

int TableModel::modelColumn(int tableColumn) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == tableColumn) return int(i);
    return -1;
}

int TableModel::textWidth(int modelColumn) const {
    const int column = tableColumn(modelColumn);
    return column >= 0 && table_.column(column).type == ColumnType::Text ? table_.column(column).width : 0;
}

// A flat model: any valid parent, or a closed table, has no rows.
int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_.isOpen() ? 0 : table_.shownRowCount();
}

int TableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

// Numeric columns are right-aligned. EditRole asks the row for its edit form and DisplayRole for
// its display form. A row the table cannot return yields an empty variant.
QVariant TableModel::data(const QModelIndex& index, int role) const {
    const int column = tableColumn(index.column());
    if (!index.isValid() || column < 0) return {};
    if (role == Qt::TextAlignmentRole)
        return isNumber(table_.column(column).type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const RowRef row = table_.shownRow(index.row());
    if (!row) return {};
    return codec::toQString(row.text(column, role == Qt::EditRole ? TextForm::Edit : TextForm::Display));
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int column = tableColumn(index.column());
    if (!index.isValid() || column < 0 || role != Qt::EditRole) return false;
    // Short-circuits in order: move only when the row isn't already current, then edit, then set
    // the text. report emits a message only on failure and returns ok(), so a status that is
    // neither ok nor failed stops the chain silently but still counts as a refusal.
    const bool taken = (index.row() == table_.shownCurrentRow() || setCurrentRow(index.row())) &&
                       report(table_.edit()) &&
                       report(table_.setText(column, codec::fromQString(value.toString())));
    if (!taken) ++refusals_;
    return taken;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        const int column = tableColumn(section);
        if (column < 0) return {};
        const ColumnDef& c = table_.column(column);
        return QString::fromStdString(c.label.empty() ? c.name : c.label);
    }
    // Only the current row gets a marker: "*" while inserting, "I" while editing, and the arrow
    // otherwise. Every other row gets an empty caption.
    if (section != table_.shownCurrentRow()) return QString();
    switch (table_.state()) {
        case State::Insert: return QStringLiteral("*");
        case State::Edit: return QStringLiteral("I");
        default: return QStringLiteral("▶");
    }
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    const int column = tableColumn(index.column());
    if (!index.isValid() || column < 0) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ColumnDef& c = table_.column(column);
    // Cells are editable only while the table can be modified, and never in calculated or AutoInc
    // columns.
    if (table_.canModify() && !c.calculated && c.type != ColumnType::AutoInc) f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::report(const Status& status) {
    if (status.isFailed()) emit operationFailed(QString::fromStdString(status.message()));
    return status.ok();
}

// Asking for the current row succeeds without touching the table. After a move the view is synced
// even when the move failed, so it returns to the row the table actually holds.
bool TableModel::setCurrentRow(int row) {
    if (row == currentRow()) return true;
    const bool moved = report(table_.moveToShown(row));
    syncViewToTable();
    return moved;
}

void TableModel::attachView(QAbstractItemView* view) {
    view_ = view;
    // The model is set before connecting, because the view only has a selection model once it has
    // a model.
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (!syncing_ && now.isValid() && now.row() != currentRow()) setCurrentRow(now.row());
            });
    syncViewToTable();
}

// Keeps the column of the view's current index and selects the whole row. syncing_ keeps the
// resulting currentRowChanged from moving the table again.
void TableModel::syncViewToTable() {
    if (!view_ || !view_->selectionModel()) return;
    const int row = currentRow();
    const QModelIndex at = view_->currentIndex();
    if (row < 0 || (at.isValid() && at.row() == row)) return;
    syncing_ = true;
    view_->selectionModel()->setCurrentIndex(index(row, at.isValid() ? at.column() : 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

// A Reset with unchanged columns and row count only repaints the cells and the row markers, so
// open editors survive. Any other Reset rebuilds the model. Moved repaints only the markers, and
// Field repaints the one visible cell of the current row. Every case then reports the current row
// and resyncs the view.
void TableModel::tableChanged(Table&, Change change, int column) {
    switch (change) {
        case Change::Reset: {
            std::vector<int> columns;
            for (int c = 0; c < table_.columnCount(); ++c)
                if (!table_.column(c).hidden) columns.push_back(c);
            const int rows = rowCount();
            // The same rows and columns (a record went into edit or was
            // posted): the cells are shown again and open editors stay.
            if (columns == columns_ && rows == shownRows_) {
                // Skipped when there are no rows or columns, because index(rows - 1, ...) would be
                // invalid.
                if (rows > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(rows - 1, int(columns_.size()) - 1));
                emit headerDataChanged(Qt::Vertical, 0, std::max(0, rows - 1));
                break;
            }
            beginResetModel();
            columns_ = std::move(columns);
            shownRows_ = rows;
            endResetModel();
            break;
        }
        case Change::Moved:
            emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
            break;
        case Change::Field: {
            const int at = modelColumn(column), row = currentRow();
            if (at >= 0 && row >= 0) emit dataChanged(index(row, at), index(row, at));
            break;
        }
    }
    emit currentRowChanged(currentRow());
    syncViewToTable();
}

}  // namespace ambrel::dataset
