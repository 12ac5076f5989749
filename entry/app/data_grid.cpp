#include "data_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include "dataset_widgets/column_widths.h"
#include "dataset_widgets/field_link.h"
#include "dataset_widgets/table_model.h"
#include "dataset_widgets/typed_capitals.h"
#include "mark_colours.h"

namespace ambrel::app {
namespace {

// Whether the widget is the editor or one of its parts, its list's popup
// window included.
bool partOf(const QWidget* editor, const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (widget == editor) return true;
    return false;
}

}  // namespace

// The cell editor: the column's entry mask or width, and what the user typed
// handed to the column only when something was typed, so that passing
// through a cell never puts the record into edit. A masked entry goes over
// with its blanks, so that the column's rule sees a date with its year left
// out.
class CellEditor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (const auto* model = qobject_cast<const dataset::TableModel*>(index.model())) {
            const int column = model->tableColumn(index.column());
            if (column >= 0) edit->setInputMask(dataset::inputMaskFor(model->table().column(column).editMask));
            if (const int width = model->textWidth(index.column()); width > 0) edit->setMaxLength(width);
        }
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        if (edit->isModified()) return;  // the cells were shown again: keep the typing
        edit->setText(index.data(Qt::EditRole).toString());
        edit->setModified(false);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        if (!edit->isModified()) return;
        QString text = edit->text();
        if (!edit->inputMask().isEmpty()) {
            const QString blank = edit->inputMask().section(';', -1);
            text = edit->displayText().replace(blank.isEmpty() ? QChar(' ') : blank.at(0), ' ');
        }
        if (model->setData(index, text, Qt::EditRole)) edit->setModified(false);
    }

protected:
    // Every cell of the grid is painted here, whichever delegate paints it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* grid = static_cast<const DataGrid*>(parent());
        if (!grid->cellMarked(index)) return;
        const bool current = index == grid->currentIndex();
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush = current ? kCurrentMark : kOtherMark;
        option->palette.setColor(QPalette::Text, current ? QColor(Qt::white) : option->palette.color(QPalette::WindowText));
    }
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), cells_(new CellEditor(this)) {
    setItemDelegate(cells_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A caption longer than its column's values goes over two lines.
    dataset::wrapCaptions(*this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(now) && !inside(old)) emit entered();
    });
}

DataGrid::~DataGrid() { bind(nullptr); }

void DataGrid::bind(dataset::Table* table) {
    if (table && model_ && &model_->table() == table) return;
    if (model_) model_->table().detach(this);
    auto previous = std::move(model_);
    selected_ = -1;
    if (table) {
        table->attach(this);
        model_ = std::make_unique<dataset::TableModel>(*table);
        connect(model_.get(), &dataset::TableModel::operationFailed, this, &DataGrid::operationFailed);
        connect(model_.get(), &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::rememberLayout);
        model_->attachView(this);
        // After the view's and its selection's own handling of the reset,
        // which forget the current cell.
        connect(model_.get(), &QAbstractItemModel::modelReset, this, &DataGrid::restoreLayout);
        sizeColumns();
    } else {
        setModel(nullptr);
    }
}

dataset::Table* DataGrid::table() const { return model_ ? &model_->table() : nullptr; }

// A record posted, cancelled or left is shown as stored: an editor still
// open on it (holding a refused text, say) closes.
void DataGrid::tableChanged(dataset::Table& t, Change change, int) {
    if (change == Change::Field || committing_ || t.editing()) return;
    if (QWidget* editor = openEditor()) QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// What is typed in the open cell goes into the record before the table
// posts it or leaves it; a refused entry stops that.
dataset::Status DataGrid::flushInput(dataset::Table&) {
    QWidget* editor = openEditor();
    if (!editor || handOver(editor)) return dataset::Status::done();
    holdEditor(editor);
    return dataset::Status::refused();
}

int DataGrid::selectedColumn() const {
    if (!model_) return -1;
    return currentIndex().isValid() ? model_->tableColumn(currentIndex().column()) : selected_;
}

void DataGrid::selectColumn(int tableColumn) {
    if (!model_) return;
    const int column = model_->modelColumn(tableColumn);
    if (column < 0) return;
    selected_ = tableColumn;
    if (const int row = model_->currentRow(); row >= 0) setCurrentIndex(model_->index(row, column));
}

// Wide enough for the column's widest value and its caption in at most two
// lines, in the grid's font.
int DataGrid::defaultColumnWidth(int modelColumn) const {
    const int column = model_ ? model_->tableColumn(modelColumn) : -1;
    if (column < 0) return 0;
    return dataset::gridColumnWidth(*this, model_->headerData(modelColumn, Qt::Horizontal).toString(),
                                    model_->table().column(column));
}

void DataGrid::sizeColumns() {
    widths_.clear();
    for (int c = 0; c < model_->columnCount(); ++c) setColumnWidth(c, defaultColumnWidth(c));
}

bool DataGrid::cellMarked(const QModelIndex& index) const {
    return cellMarks_ && model_ && cellMarks_(index.row(), model_->tableColumn(index.column()));
}

void DataGrid::setCurrentLook(bool current) {
    QPalette p = palette();
    p.setColor(QPalette::Base, QApplication::palette().color(current ? QPalette::ToolTipBase : QPalette::Base));
    setPalette(p);
}

// A reset (the record went into edit, was posted, the rows changed) keeps
// the columns' widths and the user in the column where they were.
void DataGrid::rememberLayout() {
    for (int c = 0; c < model_->columnCount(); ++c) widths_[model_->tableColumn(c)] = columnWidth(c);
}

void DataGrid::restoreLayout() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const auto width = widths_.find(model_->tableColumn(c));
        setColumnWidth(c, width != widths_.end() ? width->second : defaultColumnWidth(c));
    }
    const int row = model_->currentRow();
    if (row < 0 || model_->columnCount() == 0) return;
    const int column = std::max(0, model_->modelColumn(selected_));
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid() && model_) selected_ = model_->tableColumn(current.column());
    if (current.isValid() && (!previous.isValid() || current.column() != previous.column()))
        emit columnEntered(model_ ? model_->tableColumn(current.column()) : -1);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Shift+Tab change the page, from a grid with rows too.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier))
        return event->ignore();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && enterMovesColumn_ && enterMovesColumn_()) {
        moveToNextColumn();
        return;
    }
    if (tableKey(*event)) return;
    QTableView::keyPressEvent(event);
}

// The keys of a data-aware grid that act on the table itself.
bool DataGrid::tableKey(const QKeyEvent& key) {
    dataset::Table* t = table();
    if (!t || !t->isOpen()) return false;
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        report(t->insert());
    } else if (key.key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        report(t->remove());
    } else if (key.key() == Qt::Key_Escape && mods == Qt::NoModifier && t->editing()) {
        report(t->cancel());
    } else if (key.key() == Qt::Key_Down && mods == Qt::NoModifier && t->canModify() &&
               t->shownCurrentRow() == t->shownRowCount() - 1) {
        if (t->state() != dataset::State::Insert || t->modified()) report(t->append());
    } else {
        return false;
    }
    return true;
}

void DataGrid::report(const dataset::Status& status) {
    if (status.isFailed()) emit operationFailed(QString::fromStdString(status.message()));
}

void DataGrid::moveToNextColumn() {
    const QModelIndex at = currentIndex();
    if (!model_ || !at.isValid() || at.column() + 1 >= model_->columnCount()) return;
    setCurrentIndex(approvedMove(model_->index(at.row(), at.column() + 1)));
}

// Every key that moves the current cell, Tab and Shift+Tab out of an editor
// included, comes here.
QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    return approvedMove(QTableView::moveCursor(action, modifiers));
}

// Where a move of the user's to a cell ends: there, at the same record when
// leaving the row posted it to another place, or in the column where the
// grid was when the table or the window refused. Either way the cell is on
// the table's current record: the post that a refused move makes may have
// sorted the record to another row.
QModelIndex DataGrid::approvedMove(const QModelIndex& to) {
    const QModelIndex at = currentIndex();
    if (!model_ || !to.isValid() || !at.isValid() || to == at) return to;
    int column = at.column();
    if (to.row() != model_->currentRow()) {
        if (model_->setCurrentRow(to.row())) column = to.column();
    } else if (to.column() == at.column() || !columnExit_ || columnExit_()) {
        column = to.column();
    }
    takeBackActivation();
    const int row = model_->currentRow();
    return row >= 0 ? model_->index(row, column) : at;
}

// A check's message box may have taken the activation: the window takes it
// back, so that the user's next key reaches the grid.
void DataGrid::takeBackActivation() {
    if (!isActiveWindow() && isVisible()) QApplication::setActiveWindow(window());
}

// ---- cell editors ---------------------------------------------------------------

// The editor of the current cell; nullptr when none is open.
QWidget* DataGrid::openEditor() const {
    const QModelIndex at = currentIndex();
    return at.isValid() ? indexWidget(at) : nullptr;
}

// Every cell editor, whichever delegate made it, is watched by the grid from
// its first keystroke on: the key that opened it reaches it only then.
bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    QWidget* before = indexWidget(index);
    const bool typed = trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress;
    const bool editing = QTableView::edit(index, trigger, typed ? nullptr : event);
    QWidget* editor = editing ? indexWidget(index) : nullptr;
    if (!editor || editor == before) return editing;
    watchEditor(editor, index);
    if (typed) QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
    return editing;
}

// The grid takes the editor's keys and its leaving in place of the
// delegate, whose own handling would close an editor behind a message box.
// The first keystroke puts the record into edit, so that the navigator can
// post what is being typed. A list or button cell puts typed characters
// into its line itself, which marks the line modified without a textEdited.
void DataGrid::watchEditor(QWidget* editor, const QModelIndex& index) {
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index)) editor->removeEventFilter(delegate);
    for (QWidget* part : {editor, editor->focusProxy()}) {
        if (!part) continue;
        part->installEventFilter(this);
        auto* line = qobject_cast<QLineEdit*>(part);
        if (auto* box = qobject_cast<QComboBox*>(part)) line = box->lineEdit();
        if (line)
            connect(line, &QLineEdit::textChanged, this, [this, line] {
                if (line->isModified()) startTyping();
            });
    }
    if (auto* box = qobject_cast<QComboBox*>(editor)) box->view()->installEventFilter(this);
}

void DataGrid::startTyping() {
    dataset::Table* t = table();
    if (t && !t->editing()) report(t->edit());
}

// Hands the editor's text to the column's rule: true when it was taken (or
// nothing was typed). The rule may show a message box; the editor outlives
// it, since nothing closes editors meanwhile.
bool DataGrid::handOver(QWidget* editor) {
    const dataset::TableModel* model = model_.get();
    const int refusals = model ? model->refusals() : 0;
    commitData(editor);
    return !model || model != model_.get() || model->refusals() == refusals;
}

void DataGrid::commitData(QWidget* editor) {
    const QModelIndex at = currentIndex();
    if (committing_ || !editor || !at.isValid() || indexWidget(at) != editor) return;
    QAbstractItemDelegate* delegate = itemDelegateForIndex(at);
    if (!delegate) return;
    const QScopedValueRollback<bool> busy(committing_, true);
    delegate->setModelData(editor, model(), at);
}

// While a text is being handed over, the commit decides what becomes of the
// editor: a request to close it from the event loop of a message box (or
// from a delegate) waits for nobody.
void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!committing_) QTableView::closeEditor(editor, hint);
}

// A refused text stays where the user typed it.
void DataGrid::holdEditor(QWidget* editor) {
    takeBackActivation();
    if (QWidget* line = editor->focusProxy() ? editor->focusProxy() : editor; line->isVisible())
        line->setFocus(Qt::OtherFocusReason);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    QWidget* editor = openEditor();
    if (!editor || !partOf(editor, qobject_cast<QWidget*>(watched))) return QTableView::eventFilter(watched, event);
    if (const auto* box = qobject_cast<QComboBox*>(editor); box && watched == box->view()) return listKey(editor, *event);
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Esc belongs to the editor, not to the window's shortcuts.
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
            event->accept();
            return true;
        case QEvent::KeyPress: return editorKey(editor, watched, *static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut: editorLeft(editor, *static_cast<QFocusEvent*>(event)); return false;
        default: return false;
    }
}

// Enter, Tab and Shift+Tab hand even a half-typed entry to the column's rule
// (a refused one stays in the editor) and go on; a move to another row
// hands it over before the grid moves; Esc drops what was typed. Every
// other key arrives in capitals.
bool DataGrid::editorKey(QWidget* editor, QObject* watched, const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!plain) break;
            if (!handOver(editor)) return holdEditor(editor), true;
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (enterMovesColumn_ && enterMovesColumn_()) moveToNextColumn();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (mods & ~Qt::ShiftModifier) break;
            if (!handOver(editor)) return holdEditor(editor), true;
            QTableView::closeEditor(editor, key.key() == Qt::Key_Tab && plain ? QAbstractItemDelegate::EditNextItem
                                                                               : QAbstractItemDelegate::EditPreviousItem);
            return true;
        case Qt::Key_Escape:
            if (!plain) break;
            QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // A list editor moves through its entries with these.
            if (!plain || qobject_cast<QComboBox*>(editor)) break;
            if (handOver(editor)) return false;
            holdEditor(editor);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // With the editor always shown, the arrows leave the cell from the
            // edge of its text, or when the whole text is selected.
            if (!plain || !editTriggers().testFlag(CurrentChanged) || !atTextEdge(editor, key.key() == Qt::Key_Right))
                break;
            if (!handOver(editor)) return holdEditor(editor), true;
            setCurrentIndex(moveCursor(key.key() == Qt::Key_Right ? MoveRight : MoveLeft, Qt::NoModifier));
            return true;
        default: break;
    }
    return dataset::sendInCapitals(watched, key);
}

// Enter, Tab and Shift+Tab in a cell's open list close it and go on as in
// the cell: Enter takes the entry the list highlights, if any, else what
// was typed; Tab takes what was typed. Every other key is the list's. The
// list acts on Enter when it is offered as a shortcut, so the grid takes it
// there.
bool DataGrid::listKey(QWidget* editor, QEvent& event) {
    if (event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress) return false;
    auto& key = static_cast<QKeyEvent&>(event);
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool enter = (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::NoModifier;
    const bool tab = (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && !(mods & ~Qt::ShiftModifier);
    if (!(enter && event.type() == QEvent::ShortcutOverride) && !(tab && event.type() == QEvent::KeyPress)) return false;
    auto* box = static_cast<QComboBox*>(editor);
    // The entry shown is the one highlighted: the list's current row without
    // a highlight is no choice.
    if (const QModelIndexList shown = box->view()->selectionModel()->selectedIndexes(); enter && !shown.isEmpty())
        box->setCurrentIndex(shown.front().row());
    box->hidePopup();
    key.accept();
    editorKey(editor, editor, key);
    return true;
}

// Whether the caret of the editor's line stands at the edge the arrow points
// to, with nothing selected or everything.
bool DataGrid::atTextEdge(QWidget* editor, bool right) {
    auto* line = qobject_cast<QLineEdit*>(editor->focusProxy() ? editor->focusProxy() : editor);
    if (auto* box = qobject_cast<QComboBox*>(editor)) line = box->lineEdit();
    if (!line) return true;
    const int length = int(line->displayText().size());
    const int start = line->hasSelectedText() ? int(line->selectionStart()) : line->cursorPosition();
    const int end = line->hasSelectedText() ? int(line->selectionEnd()) : line->cursorPosition();
    return right ? end == length && (start == 0 || start == end) : start == 0 && (end == 0 || end == length);
}

// Leaving the editor for another control hands its text over; a refused
// text keeps the user in it. A message box or a list opening is no leaving,
// nor is a move within the grid, which hands the text over itself.
void DataGrid::editorLeft(QWidget* editor, const QFocusEvent& event) {
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason || committing_) return;
    QWidget* now = QApplication::focusWidget();
    if (!now || partOf(this, now)) return;
    if (handOver(editor)) QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    else holdEditor(editor);
}

// A click on another cell hands the open editor's text over first; a
// refused text, or a refused move, keeps the user where they are.
void DataGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex to = indexAt(event->position().toPoint());
    QWidget* editor = openEditor();
    if (editor && to != currentIndex() && !handOver(editor)) {
        holdEditor(editor);
        event->accept();
        return;
    }
    if (const QModelIndex approved = approvedMove(to); approved != to) {
        setCurrentIndex(approved);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// Dragging over the cells moves nothing: every move of the current cell is
// a click or a key, which may be refused.
void DataGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) return event->accept();
    QTableView::mouseMoveEvent(event);
}

}  // namespace ambrel::app
