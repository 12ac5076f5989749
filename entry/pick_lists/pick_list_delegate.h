// The cell editors of a data grid over a table model: a column with a pick
// list edits in a box whose list drops down at every typed character, on the
// first entry that begins with the text typed; choosing an entry stores it
// through the column's input rule, which leaves its code. A column with an
// ellipsis button edits in a line with the button, whose click is handed to
// the window. What is typed into these editors is upper-cased as the grids
// upper-case it, up to the column's width. Other columns keep the editors of the delegate the grid
// had before, and every cell its painting.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include "column_aids.h"

class QAbstractItemView;

namespace ambrel::pick_lists {

class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // fallback serves the cells without an aid and paints every cell; the
    // standard editor and painting when there is none.
    PickListDelegate(tables::View grid, QAbstractItemDelegate* fallback, QObject* parent = nullptr);

    tables::View grid() const { return grid_; }
    // The aid of a cell's column, nullptr when it has none.
    const ColumnAid* aidAt(const QModelIndex& index) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Enter in an editor of this delegate hands its text over at once.
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    // The ellipsis button of a cell was clicked; what was typed into the
    // cell has been handed to the table and the editor closed.
    void ellipsisClicked(pick_lists::Ellipsis kind);

private:
    // width: the characters the column holds, 0 for no limit.
    QWidget* pickListEditor(QWidget* parent, const ColumnAid& aid, int width) const;
    QWidget* ellipsisEditor(QWidget* parent, const ColumnAid& aid, int width) const;
    void commitAndClose(QWidget* editor);

    tables::View grid_;
    QPointer<QAbstractItemDelegate> fallback_;
};

// Gives a grid its pick lists and ellipsis buttons: the delegate, over the
// one the grid had, and typing into a cell opens its editor. The delegate
// belongs to the grid; a grid that has it already keeps it.
PickListDelegate* installPickLists(QAbstractItemView& grid, tables::View view);

}  // namespace ambrel::pick_lists
