#include "query_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "data_grid.h"
#include "dataset_widgets/table_model.h"
#include "dataset_widgets/typed_capitals.h"

namespace ambrel::app {
namespace {

class CapitalsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        dataset::typeInCapitals(edit);
        return edit;
    }
};

}  // namespace

QueryGrid::QueryGrid(const DataGrid& over, std::function<bool()> enterMovesColumn, QWidget* parent)
    : QTableWidget(parent), enterMovesColumn_(std::move(enterMovesColumn)) {
    setObjectName(QStringLiteral("QueryGrid"));
    setItemDelegate(new CapitalsDelegate(this));
    const dataset::TableModel* model = over.tableModel();
    const int count = model ? model->columnCount() : 0;
    setRowCount(1);
    setColumnCount(count);
    for (int c = 0; c < count; ++c) {
        columns_.push_back(model->tableColumn(c));
        setHorizontalHeaderItem(c, new QTableWidgetItem(model->headerData(c, Qt::Horizontal).toString()));
        setItem(0, c, new QTableWidgetItem());
        setColumnWidth(c, over.columnWidth(c));
    }
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(192, 192, 192));
    setPalette(p);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    if (count > 0) setCurrentCell(0, 0);
}

std::vector<std::pair<int, std::string>> QueryGrid::entries() {
    if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
    std::vector<std::pair<int, std::string>> out;
    for (int c = 0; c < columnCount(); ++c) out.emplace_back(columns_[std::size_t(c)], item(0, c)->text().toStdString());
    return out;
}

// Enter in the editor hands its text over and, when the window asks for it,
// goes on to the next column.
void QueryGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint == QAbstractItemDelegate::SubmitModelCache && enterMovesColumn_ && enterMovesColumn_())
        hint = QAbstractItemDelegate::EditNextItem;
    QTableWidget::closeEditor(editor, hint);
}

}  // namespace ambrel::app
