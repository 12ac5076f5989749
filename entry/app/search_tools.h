// The quick search, the query by example and the filter panel of the main
// window, acting on the current grid's table.
//
// The quick search filters the current grid by its selected column as the
// user types (only digits go into a number column, digits, "." and "/"
// into a date column); Esc, or emptying it, removes the filter. "Ввод
// запроса" puts an entry grid of the same columns in place of the current
// grid; "Выполнить запрос" filters by every value entered there and leaves
// query mode, and so do pressing "Ввод запроса" again or going to another
// control (without filtering). The filter panel lists the conditions;
// "Очистить" empties the quick search, removes every filter that the
// searches set and hides the panel. A value that is no number of its
// column is said so in a message, and the query stays open; a date that is
// no day sets no condition.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "search/search_filters.h"

class QAction;
class QLineEdit;
class QListWidget;

namespace ambrel::app {

class DataGrid;
class QueryGrid;
class Tools;

class SearchTools : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QLineEdit& find;      // "Быстрый поиск"
        QWidget& panel;       // the filter panel
        QListWidget& list;    // its conditions
        QAction& query;       // "Ввод запроса", checkable
        QAction& runQuery;    // "Выполнить запрос"
    };
    struct Host {
        std::function<DataGrid*()> currentGrid;
        // The grid a query is entered for (made the current grid).
        std::function<DataGrid*()> queryGrid;
        std::function<bool()> enterMovesColumn;
        std::function<void(const std::string& utf8)> reportFailure;
        // Runs a search as one of the window's commands.
        std::function<void(const std::function<void()>&)> command;
    };
    SearchTools(Widgets widgets, Tools& tools, Host host, QObject* parent = nullptr);

    // "Очистить".
    void clear();
    // Leaves query mode without filtering.
    void endQueryMode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& action);
    void quickSearch(const QString& text);
    void enterQueryMode();
    void leaveQueryMode();
    void runQuery();
    void focusChanged(QWidget* old, QWidget* now);
    void showLines(const std::vector<std::string>& lines);
    bool report(const dataset::Status& status);

    Widgets w_;
    Tools& tools_;
    Host host_;
    search::SearchFilters filters_;
    QPointer<DataGrid> queried_;  // the grid the entry grid stands in for
    QueryGrid* queryGrid_ = nullptr;
};

}  // namespace ambrel::app
