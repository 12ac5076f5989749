#include "document_frames.h"

#include "document_rows_model.h"
#include "error_cell_delegate.h"
#include "ui_frame_pu2.h"
#include "ui_frame_pu3.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <span>

namespace veskor::frames {

namespace {

using packfile::Record;

constexpr FieldMode kBlank = FieldMode::Blank;
constexpr FieldMode kZero = FieldMode::Zero;
constexpr bool kCapitals = true;

constexpr FieldControl kPu2Fields[] = {
    {2, "TypF", kBlank},     {3, "RegNom", kZero}, {4, "DFROM", kBlank}, {5, "DTO", kBlank}, {6, "COLZ", kZero},
    {7, "CTELNAN", kBlank},  {8, "DDOC", kBlank},  {9, "KVRT", kBlank},  {10, "GOD", kBlank},
};

constexpr FieldControl kPu3Fields[] = {
    {2, "abcTyp", kZero},             {3, "RegNom", kZero, kCapitals}, {4, "CNZL", kZero, kCapitals},
    {5, "CFZL", kZero, kCapitals},    {6, "CIZL", kZero, kCapitals},   {7, "COZL", kZero, kCapitals},
    {8, "KKZL", kZero},               {9, "NDOG", kZero, kCapitals},   {10, "DDOG", kZero, kCapitals},
    {11, "NPER", kZero, kCapitals},   {12, "KPER", kZero, kCapitals},  {13, "EditS1", kZero},
    {14, "EditS2", kZero},            {15, "EditS3", kZero},           {16, "EditNNC", kZero},
    {17, "EditNST", kZero},           {18, "DDOC", kZero, kCapitals},  {19, "KVRT", kBlank},
    {20, "GOD", kBlank},
};

// The widest usual values: a date, an insurance number, the number of a
// row of a very long document.
constexpr char16_t kDate[] = u"00/00/0000";
constexpr char16_t kNumber[] = u"0000000A000PB0";
constexpr char16_t kRowNumber[] = u"0000000";

constexpr GridColumn kMovementColumns[] = {
    {u" №", 0, kBlank, 31, kRowNumber},
    {u" Фамилия", 2, kBlank, 173},
    {u" И", 3, kBlank, 22},
    {u" О", 4, kBlank, 21},
    {u" Страховой номер", 5, kBlank, 107, kNumber},
    {u"Дата приема на работу", 6, kBlank, 64, kDate},
    {u"Код вида договора", 7, kZero, 25},
    {u"Дата увольнения с работы", 8, kBlank, 64, kDate},
    {u"Код вида договора", 9, kZero, 25},
    {u"Код причины", 10, kZero, 71},
};
constexpr GridColumn kAccrualColumns[] = {
    {u" Месяц", 2, kBlank, 58},
    {u" Выплат, на кот. начисл. страховые взносы", 3, kBlank, 225},
    {u" Пособий по врем. нетрудоспособности", 4, kBlank, 214},
    {u" Страховых взносов", 5, kBlank, 106},
};
constexpr GridColumn kServiceColumns[] = {
    {u" Дата начала раб.", 2, kBlank, 101, kDate},
    {u" Дата окончания раб.", 3, kBlank, 116, kDate},
    {u" Код профессии по ОКПД", 4, kBlank, 139},
    {u" Вид деятельности (Код)", 5, kBlank, 133},
    {u" Доп. сведения", 6, kBlank, 86},
    {u" Дн", 7, kBlank, 25},
};

constexpr double kNarrowCharWidth = 5.0;

// Each column is as wide as it was drawn, grown with a font wider than the
// small one it was drawn for, and never narrower than its heading or its
// widest usual value needs in the grid's own font.
void sizeColumns(QTableView* grid, std::span<const GridColumn> columns) {
    const QFontMetrics metrics = grid->fontMetrics();
    const double widen = std::max(1.0, metrics.averageCharWidth() / kNarrowCharWidth);
    // A cell's text keeps a margin on either side, and the grid line.
    const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    for (int c = 0; c < int(columns.size()); ++c) {
        const GridColumn& column = columns[size_t(c)];
        int width = std::max(int(column.width * widen), grid->horizontalHeader()->sectionSizeHint(c));
        const QString widest = QString::fromUtf16(column.widest);
        if (!widest.isEmpty()) width = std::max(width, metrics.horizontalAdvance(widest) + cellMargins);
        grid->setColumnWidth(c, width);
    }
}

DocumentRowsModel* setUpGrid(QTableView* grid, std::span<const GridColumn> columns, ErrorCellDelegate* delegate) {
    auto* model = new DocumentRowsModel(columns, grid);
    grid->setModel(model);
    grid->verticalHeader()->hide();
    // Rows of one height, never measured one by one: a document of any
    // length lays out at once.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setItemDelegate(delegate);
    sizeColumns(grid, columns);
    return model;
}

// Shows `count` rows from line `first`. The line `caret` becomes the
// current row when it is one of them; the current column stays.
void showRows(QTableView* grid, DocumentRowsModel* model, const FormSource& source, int first, int count, int caret) {
    const int column = std::max(grid->currentIndex().column(), 0);
    model->showRows(source, first, count);
    if (caret >= first && caret < first + count) grid->setCurrentIndex(model->index(caret - first, column));
    grid->viewport()->update();
}

// Puts a grid's current cell on a row and column, when the grid has them.
bool moveCurrentCell(QTableView* grid, int row, int column) {
    const QAbstractItemModel* model = grid->model();
    if (row < 0 || row >= model->rowCount() || column < 0 || column >= model->columnCount()) return false;
    grid->setCurrentIndex(model->index(row, column));
    return true;
}

// Where a grid's cell is in its frame, the grid scrolled to show it.
QRect cellArea(const QWidget* frame, QTableView* grid, int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    const QRect cell = grid->visualRect(index);
    return QRect(grid->viewport()->mapTo(frame, cell.topLeft()), cell.size());
}

// The first line of the document that line `lineIndex` belongs to: a row
// walks up past the rows above it, to the line above them.
int documentStart(const RecordRuns& records, int lineIndex, std::initializer_list<Record> rowRecords) {
    const LineRecord record = records.recordAt(lineIndex);
    const bool isRow = record && std::find(rowRecords.begin(), rowRecords.end(), *record) != rowRecords.end();
    return isRow ? std::max(records.runStart(lineIndex, rowRecords) - 1, 0) : lineIndex;
}

// How a grid's cell that shows field `field` of a row is marked: as the
// current error, as a field a check found faulty, or not at all. Only rows
// that are lines of the document are looked at.
Mark cellMark(const FormSource* source, int headerLine, const DocumentRowsModel* rows, int row, int field,
              RowError current) {
    if (!source || headerLine <= 0 || row >= rows->documentRows()) return Mark::Normal;
    const int line = rows->firstLine() + row + 1;
    if (!source->hasError(field, line)) return Mark::Normal;
    return line == current.line && field == current.field ? Mark::Current : Mark::Error;
}

void clearHeader(RecordFrame& frame, std::span<const FieldControl> table) {
    frame.clearMarks();
    for (const FieldControl& row : table) setControlText(frame.controlOf(row.field), QString());
}

}  // namespace

FramePU2::FramePU2(QWidget* parent) : RecordFrame(parent), ui_(std::make_unique<Ui::FramePU2>()) {
    ui_->setupUi(this);
    bindFields(kPu2Fields);
    rows_ = setUpGrid(ui_->StringGrid1, kMovementColumns,
                      new ErrorCellDelegate([this](int row, int column) { return cellMark(row, column); }, this));
}

FramePU2::~FramePU2() = default;

QTableView* FramePU2::grid() const { return ui_->StringGrid1; }

void FramePU2::build(const FormSource& source, int lineIndex) {
    source_ = &source;
    headerLine_ = 0;
    currentCell_ = {};
    const RecordRuns& records = source.records();
    int line = documentStart(records, lineIndex, {Record::Movement});
    if (records.recordAt(line) == Record::Pu2) {
        clearMarks();
        headerLine_ = line + 1;
        markLineErrors(source, line);
        fillFields(source, line);
        ++line;
    } else {
        // Rows without a document above them: show no other document's header.
        clearHeader(*this, kPu2Fields);
    }
    showRows(ui_->StringGrid1, rows_, source, line, records.runEnd(line, Record::Movement) - line, lineIndex);
}

Mark FramePU2::cellMark(int row, int column) const {
    // The row number in column 0 is no field.
    if (column < 1) return Mark::Normal;
    return frames::cellMark(source_, headerLine_, rows_, row, column + 1, currentCell_);
}

void FramePU2::showRowCell(int field, int line) {
    clearCurrentError();
    if (moveCurrentCell(ui_->StringGrid1, line - 1 - rows_->firstLine(), field - 1)) currentCell_ = {line, field};
}

void FramePU2::clearCurrentError() {
    RecordFrame::clearCurrentError();
    currentCell_ = {};
    ui_->StringGrid1->viewport()->update();
}

std::optional<QRect> FramePU2::showCurrentError() {
    if (currentCell_.line == 0) return RecordFrame::showCurrentError();
    return cellArea(this, ui_->StringGrid1, currentCell_.line - 1 - rows_->firstLine(), currentCell_.field - 1);
}

void FramePU2::forgetDocument() {
    headerLine_ = -1;
    currentCell_ = {};
    rows_->clear();
}

FramePU3::FramePU3(QWidget* parent) : RecordFrame(parent), ui_(std::make_unique<Ui::FramePU3>()) {
    ui_->setupUi(this);
    bindFields(kPu3Fields);
    accruals_ = setUpGrid(
        ui_->GridNCHSL, kAccrualColumns,
        new ErrorCellDelegate([this](int row, int column) { return cellMark(accruals_, row, column + 2); }, this));
    service_ = setUpGrid(
        ui_->GridStaj, kServiceColumns,
        new ErrorCellDelegate([this](int row, int column) { return cellMark(service_, row, column + 2); }, this));
}

FramePU3::~FramePU3() = default;

QTabWidget* FramePU3::pages() const { return ui_->PageControl; }
QTableView* FramePU3::accrualGrid() const { return ui_->GridNCHSL; }
QTableView* FramePU3::serviceGrid() const { return ui_->GridStaj; }

void FramePU3::build(const FormSource& source, int lineIndex) {
    source_ = &source;
    headerLine_ = 0;
    currentCell_ = {};
    const RecordRuns& records = source.records();
    int line = documentStart(records, lineIndex, {Record::Accrual, Record::Seniority});
    if (records.recordAt(line) == Record::Pu3) {
        clearMarks();
        headerLine_ = line + 1;
        markLineErrors(source, line);
        fillFields(source, line);
        ++line;
    } else {
        clearHeader(*this, kPu3Fields);
    }
    // The accrual rows follow the header, the service rows the accrual rows.
    const int afterAccruals = records.runEnd(line, Record::Accrual);
    showRows(ui_->GridNCHSL, accruals_, source, line, afterAccruals - line, lineIndex);
    showRows(ui_->GridStaj, service_, source, afterAccruals, records.runEnd(afterAccruals, Record::Seniority) - afterAccruals,
             lineIndex);
}

Mark FramePU3::cellMark(const DocumentRowsModel* rows, int row, int field) const {
    return frames::cellMark(source_, headerLine_, rows, row, field, currentCell_);
}

void FramePU3::showNchslCell(int field, int line) {
    ui_->PageControl->setCurrentIndex(0);
    showCell(ui_->GridNCHSL, accruals_, field, line);
}

void FramePU3::showStajCell(int field, int line) {
    ui_->PageControl->setCurrentIndex(1);
    showCell(ui_->GridStaj, service_, field, line);
}

// The rows' grids show their fields from field 2 on.
void FramePU3::showCell(QTableView* grid, const DocumentRowsModel* rows, int field, int line) {
    clearCurrentError();
    if (moveCurrentCell(grid, line - 1 - rows->firstLine(), field - 2)) currentCell_ = {line, field};
}

void FramePU3::clearCurrentError() {
    RecordFrame::clearCurrentError();
    currentCell_ = {};
    ui_->GridNCHSL->viewport()->update();
    ui_->GridStaj->viewport()->update();
}

std::optional<QRect> FramePU3::showCurrentError() {
    if (currentCell_.line == 0) return RecordFrame::showCurrentError();
    // The service rows follow the accrual rows.
    const bool accrual = currentCell_.line - 1 < service_->firstLine();
    const DocumentRowsModel* rows = accrual ? accruals_ : service_;
    return cellArea(this, accrual ? ui_->GridNCHSL : ui_->GridStaj, currentCell_.line - 1 - rows->firstLine(),
                    currentCell_.field - 2);
}

void FramePU3::forgetDocument() {
    headerLine_ = -1;
    currentCell_ = {};
    accruals_->clear();
    service_->clear();
}

}  // namespace veskor::frames
