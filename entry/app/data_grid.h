// A data grid of the main window: the rows of one table's view through the
// table model, edited in place. Typed letters become capitals; Enter moves
// to the next column when the window asks for it; Insert, Ctrl+Delete, Esc
// and Down past the last row insert, delete, cancel and append, as in a
// data-aware grid. In a cell's open pick list Enter and Tab go on as in the
// cell; with the cell editor always shown, Left and Right leave a cell from
// the edge of its text. It tells the window when the user enters it (from
// another control) and when another column becomes current.
//
// The user's moves to another cell can be refused: a move to another row
// moves the table first, which may refuse to leave its record, and a move
// to another column of the same row asks the window first (after what was
// typed in the cell has been handed over). A refused move leaves the grid
// where it was.
//
// The grid hands what is typed in a cell editor to the column's rule itself,
// whichever delegate made the editor: on Enter, Tab, a move to another row
// or cell, a click elsewhere, and when the table posts or leaves the record.
// A refused text keeps the user in the cell. The rule may show a message box
// meanwhile, whose event loop must not take the editor away: no editor
// closes while a text is being handed over.
#pragma once

#include <QTableView>
#include <functional>
#include <map>
#include <memory>

#include "dataset/table.h"

namespace ambrel::dataset {
class TableModel;
}

namespace ambrel::app {

class CellEditor;

class DataGrid : public QTableView, public dataset::TableObserver {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Shows the table (a new model over it); nullptr shows nothing.
    void bind(dataset::Table* table);
    dataset::Table* table() const;
    dataset::TableModel* tableModel() const { return model_.get(); }

    // The form code of the grid's records (Part of the logical field
    // numbers); 0 for a grid without one.
    void setRecordKind(int code) { recordKind_ = code; }
    int recordKind() const { return recordKind_; }

    // The schema position of the selected column, -1 when none; with no
    // row shown, the column selected last.
    int selectedColumn() const;
    void selectColumn(int tableColumn);
    // The column's width before any setting narrowed it.
    int defaultColumnWidth(int modelColumn) const;

    // Asked when Enter is pressed: true moves to the next column.
    void setEnterMovesColumn(std::function<bool()> ask) { enterMovesColumn_ = std::move(ask); }
    // Asked before the user leaves the selected column for another one of
    // the same row: false keeps the grid in its column.
    void setColumnExit(std::function<bool()> mayLeave) { columnExit_ = std::move(mayLeave); }

    // The grid the user works in is shown in the tooltip colour.
    void setCurrentLook(bool current);

    // Which cells hold a finding (model row, schema position): they are
    // painted pink, the grid's current cell maroon with white text. None by
    // default.
    using CellMarks = std::function<bool(int row, int tableColumn)>;
    void setCellMarks(CellMarks marks) { cellMarks_ = std::move(marks); }
    bool cellMarked(const QModelIndex& index) const;

    void tableChanged(dataset::Table& table, Change change, int column) override;
    dataset::Status flushInput(dataset::Table& table) override;

signals:
    // The focus came into the grid from another control.
    void entered();
    // Another column became current (schema position, -1 for none).
    void columnEntered(int tableColumn);
    void operationFailed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QWidget* openEditor() const;
    void watchEditor(QWidget* editor, const QModelIndex& index);
    bool handOver(QWidget* editor);
    void holdEditor(QWidget* editor);
    void takeBackActivation();
    bool editorKey(QWidget* editor, QObject* watched, const QKeyEvent& key);
    bool listKey(QWidget* editor, QEvent& event);
    static bool atTextEdge(QWidget* editor, bool right);
    void editorLeft(QWidget* editor, const QFocusEvent& event);
    bool tableKey(const QKeyEvent& key);
    void startTyping();
    void moveToNextColumn();
    QModelIndex approvedMove(const QModelIndex& to);
    void report(const dataset::Status& status);
    void rememberLayout();
    void restoreLayout();
    void sizeColumns();

    CellEditor* cells_;
    std::unique_ptr<dataset::TableModel> model_;
    std::function<bool()> enterMovesColumn_;
    std::function<bool()> columnExit_;
    CellMarks cellMarks_;
    int recordKind_ = 0;
    bool committing_ = false;           // a typed text is being handed over
    int selected_ = -1;                 // schema position of the column selected last
    std::map<int, int> widths_;         // schema position -> width, kept across resets
};

}  // namespace ambrel::app
