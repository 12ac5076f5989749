// A Qt item model over a table's view, for the program's data grids: one
// column per visible column of the table in schema order, one row per row
// of the view (the new record in its place while inserting). Editing a cell
// puts the record into edit and writes the text through the column's
// set-text rule; a refusal or failure comes back through operationFailed.
// The model must not outlive its table.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

#include "dataset/table.h"

class QAbstractItemView;

namespace ambrel::dataset {

class TableModel : public QAbstractTableModel, public TableObserver {
    Q_OBJECT
public:
    explicit TableModel(Table& table, QObject* parent = nullptr);
    ~TableModel() override;

    Table& table() const { return table_; }
    int tableColumn(int modelColumn) const;  // schema position, -1 when none
    int modelColumn(int tableColumn) const;  // -1 when hidden
    // The characters a text column holds; 0 for a column of another kind.
    int textWidth(int modelColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // How many texts handed to setData were refused or failed so far: a
    // view tells by it whether what an editor held was taken.
    int refusals() const { return refusals_; }

    int currentRow() const { return table_.isOpen() ? table_.shownCurrentRow() : -1; }
    // Makes a row current; false when the table refused or failed.
    bool setCurrentRow(int row);
    // Keeps a view's current row and the table's cursor together.
    void attachView(QAbstractItemView* view);

    void tableChanged(Table& table, Change change, int column) override;

signals:
    void currentRowChanged(int row);
    void operationFailed(const QString& message);

private:
    bool report(const Status& status);
    void syncViewToTable();

    Table& table_;
    std::vector<int> columns_;
    int shownRows_ = 0;  // the rows the views were last told of
    int refusals_ = 0;
    QPointer<QAbstractItemView> view_;
    bool syncing_ = false;
};

}  // namespace ambrel::dataset
