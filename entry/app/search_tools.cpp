#include "search_tools.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <exception>
#include <utility>

#include "data_grid.h"
#include "dataset_widgets/typed_capitals.h"
#include "query_grid.h"
#include "search/search_conditions.h"
#include "tool_set.h"

namespace ambrel::app {

SearchTools::SearchTools(Widgets widgets, Tools& tools, Host host, QObject* parent)
    : QObject(parent), w_(widgets), tools_(tools), host_(std::move(host)) {
    dataset::typeInCapitals(&w_.find);
    // Installed after the capitals, so that it sees a key first.
    w_.find.installEventFilter(this);
    connect(&w_.find, &QLineEdit::textEdited, this, [this](const QString& text) { guarded([&] { quickSearch(text); }); });
    connect(&w_.query, &QAction::toggled, this,
            [this](bool down) { guarded([&] { down ? enterQueryMode() : leaveQueryMode(); }); });
    connect(&w_.runQuery, &QAction::triggered, this, [this] { guarded([&] { runQuery(); }); });
    connect(qApp, &QApplication::focusChanged, this, &SearchTools::focusChanged);
}

// A search is a command of the window's: what it throws is told, never left
// to end the program, and the window shows what it did.
void SearchTools::guarded(const std::function<void()>& action) { host_.command(action); }

bool SearchTools::report(const dataset::Status& status) {
    if (status.isFailed()) host_.reportFailure(status.message());
    return status.ok();
}

void SearchTools::showLines(const std::vector<std::string>& lines) {
    w_.list.clear();
    for (const std::string& line : lines) w_.list.addItem(QString::fromStdString(line));
    w_.panel.setVisible(!lines.empty());
}

void SearchTools::clear() {
    w_.find.clear();
    report(filters_.clear());
    showLines({});
}

// ---- quick search -------------------------------------------------------------

// Esc empties the search; a key that the selected column cannot hold is
// dropped.
bool SearchTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &w_.find || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (key.key() == Qt::Key_Escape) {
        guarded([this] { clear(); });
        return true;
    }
    const DataGrid* grid = host_.currentGrid();
    const dataset::Table* table = grid ? grid->table() : nullptr;
    const int column = grid ? grid->selectedColumn() : -1;
    if (!table || column < 0 || key.text().isEmpty() || !key.text().at(0).isPrint()) return false;
    const search::ValueKind kind = search::valueKind(table->column(column).type);
    for (const char32_t c : key.text().toUcs4())
        if (!search::acceptsCharacter(kind, c)) return true;
    return false;
}

// The search acts on the column selected when the text changes.
void SearchTools::quickSearch(const QString& text) {
    DataGrid* grid = host_.currentGrid();
    dataset::Table* table = grid ? grid->table() : nullptr;
    if (!table) return;
    const search::SearchFilters::Outcome out = filters_.quickSearch(*table, grid->selectedColumn(), text.toStdString());
    if (report(out.status) || text.isEmpty()) showLines(out.lines);
}

// ---- query by example ---------------------------------------------------------

void SearchTools::enterQueryMode() {
    DataGrid* grid = host_.queryGrid();
    QLayout* home = grid && grid->parentWidget() ? grid->parentWidget()->layout() : nullptr;
    if (!home || queryGrid_) return;
    tools_.enableTools({Tool::Navigator, Tool::QuickSearch, Tool::CardMode, Tool::OperationalControl, Tool::Check,
                        Tool::Make},
                       false);
    queried_ = grid;
    queryGrid_ = new QueryGrid(*grid, host_.enterMovesColumn, grid->parentWidget());
    delete home->replaceWidget(grid, queryGrid_);
    grid->hide();
    queryGrid_->show();
    queryGrid_->setFocus();
}

// The entry grid goes once the event that left it has been handled.
void SearchTools::leaveQueryMode() {
    if (!queryGrid_) return;
    QueryGrid* entry = std::exchange(queryGrid_, nullptr);
    entry->hide();
    if (QLayout* home = entry->parentWidget()->layout(); home && queried_) delete home->replaceWidget(entry, queried_);
    entry->deleteLater();
    if (queried_) queried_->show();
    // The grid the user works in now: the one queried, or the one the user
    // went to from the entry grid.
    if (DataGrid* current = host_.currentGrid(); current && current->isVisible()) current->setFocus();
    tools_.enableTools({}, false);
    w_.panel.hide();
}

void SearchTools::endQueryMode() {
    if (w_.query.isChecked()) w_.query.setChecked(false);
}

void SearchTools::runQuery() {
    if (!queryGrid_ || !queried_ || !queried_->table()) return;
    const search::SearchFilters::Outcome out = filters_.query(*queried_->table(), queryGrid_->entries());
    if (!report(out.status)) return;  // the user puts the value right
    endQueryMode();
    showLines(out.lines);
}

// Going from the entry grid to another control of the window ends query
// mode; a message box over the window does not.
void SearchTools::focusChanged(QWidget* old, QWidget* now) {
    if (!queryGrid_ || !old || !now || now->window() != queryGrid_->window()) return;
    const auto inside = [this](const QWidget* w) { return w == queryGrid_ || queryGrid_->isAncestorOf(w); };
    if (inside(old) && !inside(now)) QTimer::singleShot(0, this, &SearchTools::endQueryMode);
}

}  // namespace ambrel::app
