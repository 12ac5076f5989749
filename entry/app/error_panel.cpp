/*
 * Fills the list of check findings, leads the window to the finding of a chosen line, and marks
 * the fields that hold findings on the payer's page, on the cards and in the grids. Whether the
 * lines still belong to the findings is decided by comparing listed_ with the findings'
 * generation. The grids are not told about findings: each one asks cellMarked, through the
 * callback the constructor installs, for every cell it paints. So refreshGrids only repaints their
 * viewports, and close must empty the findings before that repaint.
 */
#include "error_panel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>

#include "cards/document_cards.h"
#include "checks/locate.h"
#include "data_grid.h"
#include "main_window.h"
#include "mark_colours.h"
#include "tables/columns.h"

namespace ambrel::app {

namespace col = tables::col;

using checks::FindingPosition;
using checks::RowMatch;

namespace {

// The panel's height bounds, and the height the panel gets the first time it is shown, with the
// splitter's other pane taking the rest.
constexpr int kLowest = 40, kHighest = 150, kFirstHeight = 57;

// The payer's edits by their position in the payer's table; 13 and 16 have
// none that shows a mark.
constexpr const char* kPayerEdits[] = {
    "ORegNom",   "OUnn",       "ONaim",     "ONoPach",  "DBEditGOR", "DBEditRAY",
    "DBEditOBL", "DBEditSTRN", "DBEditPKV", "DBEditIND", "DBEditADDR", "DBEditDPR",
    "DBEditVD",  nullptr,      "DBEditTELOK", "DBEditTELB", nullptr,
};

// None restores the application's colours, Current is the chosen finding's field, and Other is any
// other field with a finding.
enum class Mark { None, Other, Current };

// Only Base and Text are changed. Text is white for Current and the application's WindowText
// colour otherwise, so a painted edit is repainted by the same call.
void paint(QWidget& edit, Mark mark) {
    const QPalette normal = QApplication::palette();
    QPalette p = edit.palette();
    p.setColor(QPalette::Base, mark == Mark::Current ? kCurrentMark
                               : mark == Mark::Other ? kOtherMark
                                                     : normal.color(QPalette::Base));
    p.setColor(QPalette::Text, mark == Mark::Current ? QColor(Qt::white) : normal.color(QPalette::WindowText));
    edit.setPalette(p);
}

// A grid on a hidden page, or a disabled one, is only made current, not focused.
bool canFocus(const QWidget& widget) { return widget.isVisible() && widget.isEnabled(); }

// The payer form also falls to Nchsl here, but choose and gotoErrorField deal with the payer
// before calling this.
GridId gridOf(int form) {
    switch (form) {
        case tables::kPU1: return GridId::PU1;
        case tables::kPU2: return GridId::PU2;
        case tables::kPU3: return GridId::PU3;
        case tables::kDvig: return GridId::Dvig;
        case tables::kStaj: return GridId::Staj;
        default: return GridId::Nchsl;
    }
}

// PU2 and Dvig share a page, and any form not listed (Staj, Vznosy and the rest) goes to the PU3
// page.
int pageOf(int form) {
    switch (form) {
        case tables::kPU1: return kPu1Page;
        case tables::kPU2:
        case tables::kDvig: return kPu2Page;
        case tables::kPayer: return kPayerPage;
        default: return kPu3Page;
    }
}

// DataGrid's protected edit override hides the base class's public edit(index) by name, so the
// call goes through a QAbstractItemView reference. The focus comes first so the editor opens in
// the focused grid.
void openEditor(DataGrid& grid) {
    grid.setFocus();
    static_cast<QAbstractItemView&>(grid).edit(grid.currentIndex());
}

}  // namespace

ErrorPanel::ErrorPanel(MainWindow& window, checks::Findings& findings, QWidget& panel, QTableWidget& list,
                       QPushButton& close, QSplitter& splitter)
    : QObject(&window), window_(window), findings_(findings), panel_(panel), list_(list), splitter_(splitter) {
    panel_.setMinimumHeight(kLowest);
    panel_.setMaximumHeight(kHighest);
    splitter_.setHandleWidth(2);
    list_.setColumnCount(1);
    list_.setColumnWidth(0, 800);
    list_.horizontalHeader()->hide();
    list_.verticalHeader()->hide();
    list_.verticalHeader()->setDefaultSectionSize(list_.fontMetrics().height() + 5);
    list_.setSelectionMode(QAbstractItemView::SingleSelection);
    list_.setSelectionBehavior(QAbstractItemView::SelectRows);
    list_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_.installEventFilter(this);
    list_.viewport()->installEventFilter(this);
    // Only a change of row leads to a finding. A click on the line that is already current is
    // handled in eventFilter.
    connect(&list_, &QTableWidget::currentCellChanged, this, [this](int row, int, int before) {
        if (row != before) choose(row);
    });
    connect(&list_, &QTableWidget::cellDoubleClicked, this, [this] { gotoErrorField(); });
    connect(&close, &QPushButton::clicked, this, &ErrorPanel::close);
    // The close button is the window's cancel button: an Esc that no control
    // of the window took reaches the window itself.
    window_.installEventFilter(this);

    // Each grid asks the panel about every cell it paints, so the marks always follow findings_ as
    // it is at paint time.
    for (GridId id : {GridId::PU1, GridId::PU2, GridId::Dvig, GridId::PU3, GridId::Staj, GridId::Nchsl}) {
        DataGrid* grid = window_.grid(id);
        grid->setCellMarks([this, grid](int row, int column) { return cellMarked(*grid, row, column); });
    }
}

void ErrorPanel::showErrorList() {
    const std::vector<checks::Finding>& findings = findings_.list();
    if (findings.empty()) return close();
    panel_.show();
    // The sizes are set only once, so a height the user gives the panel later is kept.
    if (!shownBefore_) {
        shownBefore_ = true;
        splitter_.setSizes({splitter_.height(), kFirstHeight});
    }
    fillLines();
    {
        // Signals are blocked so choose is not called here as well as by the explicit call below.
        const QSignalBlocker quiet(list_);
        list_.setCurrentCell(0, 0);
    }
    list_.setFocus();
    choose(0);
}

void ErrorPanel::close() {
    // This must be read before emptyLists, after which the list is always empty.
    const bool painted = !findings_.list().empty();  // no grid paints a cell otherwise
    panel_.hide();
    findings_.emptyLists();
    // Recording the generation keeps a later followLists from refilling the lines of findings just
    // forgotten.
    listed_ = findings_.generation();
    if (list_.rowCount() > 0) {
        // Blocked so that emptying the list does not reach choose through currentCellChanged.
        const QSignalBlocker quiet(list_);
        list_.setRowCount(0);
    }
    clearMarks();
    if (painted) refreshGrids();
}

void ErrorPanel::followLists() {
    // Nothing has changed since the lines were filled.
    if (listed_ == findings_.generation()) return;
    if (panel_.isHidden()) {
        // A hidden panel needs no lines, but the grids read the findings directly and must be
        // repainted.
        listed_ = findings_.generation();
        return refreshGrids();
    }
    if (findings_.list().empty()) return close();
    // The marks showed a finding of the lines gone.
    clearMarks();
    fillLines();
    refreshGrids();
}

// One line per finding, none of them chosen yet.
void ErrorPanel::fillLines() {
    const std::vector<checks::Finding>& findings = findings_.list();
    // Blocked so that no line is chosen, and nothing navigates, while the rows are rebuilt.
    const QSignalBlocker quiet(list_);
    list_.setRowCount(0);
    list_.setRowCount(int(findings.size()));
    for (int i = 0; i < int(findings.size()); ++i)
        list_.setItem(i, 0, new QTableWidgetItem(QString::fromStdString(findings[std::size_t(i)].text)));
    listed_ = findings_.generation();
}

// The payer's and the cards' marks taken away.
void ErrorPanel::clearMarks() {
    // Payer marks are swept only when some were painted; the three cards are cleared each time.
    clearPayerMarks();
    for (cards::DocumentCard* card : std::initializer_list<cards::DocumentCard*>{window_.pu1Card(), window_.pu2Card(),
                                                                                 window_.pu3Card()})
        card->clearMarks();
}

void ErrorPanel::refreshGrids() {
    for (GridId id : {GridId::PU1, GridId::PU2, GridId::Dvig, GridId::PU3, GridId::Staj, GridId::Nchsl})
        window_.grid(id)->viewport()->update();
}

const FindingPosition* ErrorPanel::positionOf(int row) const {
    const std::vector<checks::Finding>& findings = findings_.list();
    // A current row of -1 (an empty list), a row past the end, or a finding without a position all
    // give nullptr.
    if (row < 0 || row >= int(findings.size()) || !findings[std::size_t(row)].position) return nullptr;
    return &*findings[std::size_t(row)].position;
}

// The page, the document, the record and the column of the finding, with
// operational control released while the program moves the focus.
void ErrorPanel::choose(int row) {
    const FindingPosition* found = positionOf(row);
    if (!found) return;
    const FindingPosition p = *found;  // a jump may report, and reports may empty the lists
    // Operational control is released for as long as this object lives, that is, to the end of
    // choose.
    const data_module::OperationalControlReleased released(window_);
    tables::TableSet& tables = window_.data().tables();
    if (window_.activePage() != pageOf(p.form)) window_.setActivePage(pageOf(p.form));
    dataset::Status s;
    if (p.form == tables::kPayer) {
        clearPayerMarks();
        // Every payer edit with a finding of this record is marked first. The chosen field is then
        // marked Current last, so it gets the focus even if it was painted Other.
        for (int i = 0; i < int(std::size(kPayerEdits)); ++i)
            if (findings_.isCellInError(i, p.ipu, p.form, RowMatch::AnyDocument)) markPayerField(i, false);
        markPayerField(p.field, true);
    } else {
        // PU2 and PU3 findings locate their own document. Row forms locate their parent document
        // in form 2 (Dvig) or 3. For example, a Dvig finding with parent 7 and ipu 42 locates
        // document 7 in form 2, then row 42 in the Dvig grid.
        if (p.form == tables::kPU2 || p.form == tables::kPU3) s = checks::locateDocumentByIpu(tables, p.form, p.ipu);
        else if (p.form != tables::kPU1) s = checks::locateDocumentByIpu(tables, p.form == tables::kDvig ? 2 : 3, p.parent);
        if (p.form == tables::kStaj || p.form == tables::kVznosy) showServicePage(p.form);
        DataGrid* grid = window_.grid(gridOf(p.form));
        focusOrMakeCurrent(grid);
        // The row is looked up only when the document was found and the grid shows a table.
        if (s.ok() && grid->table()) s = checks::locateByIpu(*grid->table(), p.ipu).status;
        grid->selectColumn(tables.logicalFieldIndex(p.form, p.field));
        if (window_.cardMode()) markCard(p);
    }
    // The focus returns to the list, so the user can go on through the lines; any failure is
    // reported after that.
    list_.setFocus();
    if (s.isFailed()) window_.ask({s.message(), "Ошибка", data_module::Icon::Error, data_module::Buttons::Ok});
}

// The grid takes the focus when it can, and is the window's current grid
// either way.
void ErrorPanel::focusOrMakeCurrent(DataGrid* grid) {
    if (canFocus(*grid)) grid->setFocus();
    // Independently of focus, the window's current grid becomes this one.
    if (window_.currentGrid() != grid) window_.setCurrentGrid(grid);
}

// The service periods' or the month rows' page of the ПУ-3.
void ErrorPanel::showServicePage(int form) {
    // Found by object name; without such a tab widget nothing changes.
    if (auto* pages = window_.findChild<QTabWidget*>(QStringLiteral("PageControlPU3")))
        pages->setCurrentIndex(form == tables::kStaj ? 0 : 1);
}

// In card mode the card shows the marks of the finding's record: every field
// with a finding pink, the chosen one maroon with the focus. A row's finding
// marks its document's header, and the focus goes to the row's grid.
void ErrorPanel::markCard(const FindingPosition& p) {
    const bool row = p.form == tables::kDvig || p.form == tables::kStaj || p.form == tables::kVznosy;
    // Row findings are shown on their parent's card: Dvig on the PU2 card, Staj and Vznosy on the
    // PU3 card, marked by the parent record.
    const int form = p.form == tables::kDvig ? tables::kPU2 : row ? tables::kPU3 : p.form;
    cards::DocumentCard* card = form == tables::kPU1   ? static_cast<cards::DocumentCard*>(window_.pu1Card())
                                : form == tables::kPU2 ? static_cast<cards::DocumentCard*>(window_.pu2Card())
                                                       : window_.pu3Card();
    const tables::TableSet& tables = window_.data().tables();
    const std::int64_t record = row ? p.parent : p.ipu;
    card->clearMarks();
    for (int k = 0; k < int(card->fields().size()); ++k)
        if (findings_.isCellInError(tables.logicalFieldIndex(form, k), record, form, RowMatch::AnyDocument))
            card->markField(k, false);
    // Only a document finding gives a field the Current mark. A Staj or Vznosy finding moves the
    // focus to the grid gridOf gives, while a Dvig finding leaves the focus where it is.
    if (!row) card->markField(p.field, true);
    else if (p.form != tables::kDvig) focusOrMakeCurrent(window_.grid(gridOf(p.form)));
}

void ErrorPanel::gotoErrorField() {
    const FindingPosition* p = positionOf(list_.currentRow());
    if (!p) return;
    // The payer's edit is painted Current again and takes the focus.
    if (p->form == tables::kPayer) return markPayerField(p->field, true);
    DataGrid* grid = window_.grid(gridOf(p->form));
    // choose has already selected the record and column, so the editor opens on the finding's
    // cell.
    if (canFocus(*grid)) return openEditor(*grid);
    // With the grid unfocusable, a document finding's card field takes the focus instead; row
    // findings go nowhere.
    if (p->form == tables::kPU1) window_.pu1Card()->markField(p->field, true);
    else if (p->form == tables::kPU2) window_.pu2Card()->markField(p->field, true);
    else if (p->form == tables::kPU3) window_.pu3Card()->markField(p->field, true);
}

QWidget* ErrorPanel::payerEdit(int position) const {
    // Positions out of range, entries with no edit, and names with no QLineEdit child of the
    // window all give nullptr.
    if (position < 0 || position >= int(std::size(kPayerEdits)) || !kPayerEdits[position]) return nullptr;
    return window_.findChild<QLineEdit*>(QString::fromLatin1(kPayerEdits[position]));
}

void ErrorPanel::markPayerField(int position, bool current) {
    QWidget* edit = payerEdit(position);
    if (!edit) return;
    if (current) edit->setFocus();
    paint(*edit, current ? Mark::Current : Mark::Other);
    // Set for both kinds of mark, so that clearPayerMarks knows it must sweep.
    payerMarked_ = true;
}

void ErrorPanel::clearPayerMarks() {
    if (!payerMarked_) return;
    for (int i = 0; i < int(std::size(kPayerEdits)); ++i)
        if (QWidget* edit = payerEdit(i)) paint(*edit, Mark::None);
    payerMarked_ = false;
}

bool ErrorPanel::cellMarked(const DataGrid& grid, int row, int tableColumn) const {
    // With the option to hide grid errors on, no cell is marked even though the panel lists
    // findings.
    if (findings_.list().empty() || window_.settings().options().hideGridErrors || !grid.table()) return false;
    const dataset::RowRef record = grid.table()->shownRow(row);
    const dataset::Value ipu = record ? record.value(col::IPU) : dataset::Value();
    // A missing row or a non-integer IPU leaves the cell unmarked. Cells match only the current
    // document, while choose and markCard match any document.
    return ipu.kind() == dataset::Value::Kind::Integer &&
           findings_.isCellInError(tableColumn, ipu.asInteger(), grid.recordKind(), RowMatch::CurrentDocument);
}

bool ErrorPanel::eventFilter(QObject* watched, QEvent* event) {
    // A click on the line already chosen leads to its finding again; on
    // another line the change of the current line does.
    if (event->type() == QEvent::MouseButtonPress && watched == list_.viewport()) {
        const auto& click = *static_cast<QMouseEvent*>(event);
        // rowAt gives -1 below the last line, which never equals a current row.
        const int row = list_.rowAt(click.position().toPoint().y());
        if (click.button() == Qt::LeftButton && row >= 0 && row == list_.currentRow()) choose(row);
        // The press is not consumed, so the list still selects and changes its current line.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (watched == &list_ && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
        gotoErrorField();
        return true;
    }
    // Only an unmodified Esc that reached the window with the panel open closes it; any other Esc
    // goes on as usual.
    if (watched == &window_ && key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier &&
        panel_.isVisible()) {
        close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ambrel::app
