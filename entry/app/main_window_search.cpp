// The main window's quick search, query by example and filter panel.
#include <QAction>
#include <QLineEdit>

#include "data_grid.h"
#include "main_window.h"
#include "search_tools.h"
#include "ui_main_window.h"

namespace ambrel::app {

void MainWindow::setUpSearch() {
    SearchTools::Widgets widgets{*quickSearch_, *ui_->PanelFilter, *ui_->ListBoxFilter, *ui_->ToolButtonZapros,
                                 *ui_->ToolButtonGoZ};
    SearchTools::Host host{
        [this] { return currentGrid_; },
        [this] { return queryTarget(); },
        [this] { return enterMovesFocus(); },
        [this](const std::string& utf8) { reportFailure(utf8); },
        [this](const std::function<void()>& action) { command(action); },
    };
    search_ = new SearchTools(widgets, tools_, std::move(host), this);
}

// A query is entered for the page's header grid, or for the row grid of the
// page that the user entered last.
DataGrid* MainWindow::queryTarget() {
    const auto pick = [this](std::initializer_list<GridId> rows, GridId header) {
        for (GridId id : rows)
            if (currentGrid_ == grid(id)) return grid(id);
        return grid(header);
    };
    DataGrid* target = currentGrid_;
    switch (ui_->PageControl1->currentIndex()) {
        case kPu1Page: target = grid(GridId::PU1); break;
        case kPu2Page: target = pick({GridId::Dvig}, GridId::PU2); break;
        case kPu3Page: target = pick({GridId::Staj, GridId::Nchsl}, GridId::PU3); break;
        default: break;
    }
    if (target && target != currentGrid_) enterGrid(target);
    return target;
}

void MainWindow::clearFilterPanel() { search_->clear(); }

}  // namespace ambrel::app
