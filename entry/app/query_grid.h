// The entry grid of query by example: one row under the titles of a data
// grid's columns, as wide as they are, on a silver ground, its editor open
// in the current cell. Typed letters become capitals; Enter goes on to the
// next column when the window asks for it, Tab moves between the cells.
#pragma once

#include <QTableWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ambrel::app {

class DataGrid;

class QueryGrid : public QTableWidget {
    Q_OBJECT
public:
    QueryGrid(const DataGrid& over, std::function<bool()> enterMovesColumn, QWidget* parent = nullptr);

    // What is typed under each column (the text of the open editor
    // included): the data grid's schema position and the text, UTF-8.
    std::vector<std::pair<int, std::string>> entries();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    std::vector<int> columns_;  // schema position of each column
    std::function<bool()> enterMovesColumn_;
};

}  // namespace ambrel::app
