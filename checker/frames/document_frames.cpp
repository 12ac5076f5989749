#include "document_frames.h"

#include "error_cell_delegate.h"
#include "ui_frame_pu2.h"
#include "ui_frame_pu3.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <span>

namespace veskor::frames {

namespace {

constexpr FieldMode kBlank = FieldMode::Blank;
constexpr FieldMode kZero = FieldMode::Zero;
constexpr bool kCapitals = true;

const QString kPu2Tag = QStringLiteral("ПУ-2");
const QString kMovementTag = QStringLiteral("ДВИЖ");
const QString kPu3Tag = QStringLiteral("ПУ-3");
const QString kAccrualTag = QStringLiteral("НЧСЛ");
const QString kServiceTag = QStringLiteral("СТАЖ");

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

// A grid column: the field it shows (0: the row's number in the document),
// the field access mode and the width.
struct GridColumn {
    int field;
    FieldMode mode;
    int width;
};

constexpr GridColumn kMovementColumns[] = {
    {0, kBlank, 31},  {2, kBlank, 173}, {3, kBlank, 22}, {4, kBlank, 21}, {5, kBlank, 107},
    {6, kBlank, 64},  {7, kZero, 25},   {8, kBlank, 64}, {9, kZero, 25},  {10, kZero, 71},
};
constexpr GridColumn kAccrualColumns[] = {{2, kBlank, 58}, {3, kBlank, 225}, {4, kBlank, 214}, {5, kBlank, 106}};
constexpr GridColumn kServiceColumns[] = {
    {2, kBlank, 101}, {3, kBlank, 116}, {4, kBlank, 139}, {5, kBlank, 133}, {6, kBlank, 86}, {7, kBlank, 25},
};

constexpr double kNarrowCharWidth = 5.0;

QString tagOf(const FormSource& source, int lineIndex) { return source.field(lineIndex, 1, FieldMode::AsWritten); }

void setUpGrid(QTableWidget* grid, std::span<const GridColumn> columns, ErrorCellDelegate* delegate) {
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widths were made for a small 8-point screen font: they grow with
    // a wider one.
    const double widen = std::max(1.0, grid->fontMetrics().averageCharWidth() / kNarrowCharWidth);
    for (int c = 0; c < int(columns.size()); ++c) grid->setColumnWidth(c, int(columns[size_t(c)].width * widen));
    grid->setItemDelegate(delegate);
    grid->setRowCount(1);
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row, column))
        item->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

// Lists the rows with tag `tag` from line `first` on: one grid row per
// line, in file order. The line `caret` becomes the current row when it is
// one of them. Returns the index of the first line after the rows.
int listRows(QTableWidget* grid, std::span<const GridColumn> columns, const FormSource& source, int first,
             const QString& tag, int caret) {
    grid->clearContents();
    int line = first, row = 0;
    for (; line < source.lineCount() && tagOf(source, line) == tag; ++line, ++row) {
        grid->setRowCount(row + 1);
        for (int c = 0; c < int(columns.size()); ++c) {
            const GridColumn& column = columns[size_t(c)];
            setCell(grid, row, c,
                    column.field == 0 ? QString::number(row + 1) : source.field(line, column.field, column.mode));
        }
        if (line == caret) grid->setCurrentCell(row, std::max(grid->currentColumn(), 0));
    }
    // A grid without rows keeps one empty row.
    if (row == 0) grid->setRowCount(1);
    return line;
}

// Puts a grid's current cell on a row and column, when the grid has them.
void moveCurrentCell(QTableWidget* grid, int row, int column) {
    if (row >= 0 && row < grid->rowCount() && column >= 0 && column < grid->columnCount())
        grid->setCurrentCell(row, column);
}

// The first line of the document that line `lineIndex` belongs to: a row
// walks up past the rows above it.
int documentStart(const FormSource& source, int lineIndex, std::initializer_list<QString> rowTags) {
    const auto isRow = [&](int line) {
        const QString tag = tagOf(source, line);
        return std::find(rowTags.begin(), rowTags.end(), tag) != rowTags.end();
    };
    int line = lineIndex;
    if (isRow(line))
        while (line > 0 && isRow(line)) --line;
    return line;
}

void clearHeader(RecordFrame& frame, std::span<const FieldControl> table) {
    frame.clearMarks();
    for (const FieldControl& row : table) setControlText(frame.controlOf(row.field), QString());
}

}  // namespace

FramePU2::FramePU2(QWidget* parent) : RecordFrame(parent), ui_(std::make_unique<Ui::FramePU2>()) {
    ui_->setupUi(this);
    bindFields(kPu2Fields);
    setUpGrid(ui_->StringGrid1, kMovementColumns,
              new ErrorCellDelegate([this](int row, int column) { return cellHasError(row, column); }, this));
}

FramePU2::~FramePU2() = default;

QTableWidget* FramePU2::grid() const { return ui_->StringGrid1; }

void FramePU2::build(const FormSource& source, int lineIndex) {
    source_ = &source;
    headerLine_ = 0;
    int line = documentStart(source, lineIndex, {kMovementTag});
    if (tagOf(source, line) == kPu2Tag) {
        clearMarks();
        headerLine_ = line + 1;
        markLineErrors(source, line);
        fillFields(source, line);
        ++line;
    } else {
        // Rows without a document above them: show no other document's header.
        clearHeader(*this, kPu2Fields);
    }
    listRows(ui_->StringGrid1, kMovementColumns, source, line, kMovementTag, lineIndex);
    ui_->StringGrid1->viewport()->update();
}

bool FramePU2::cellHasError(int row, int column) const {
    // The row number in column 0 is no field.
    return source_ && headerLine_ > 0 && column >= 1 && source_->hasError(column + 1, headerLine_ + row + 1);
}

void FramePU2::showRowCell(int field, int line) { moveCurrentCell(ui_->StringGrid1, line - headerLine_ - 1, field - 1); }

void FramePU2::forgetDocument() {
    headerLine_ = -1;
    ui_->StringGrid1->viewport()->update();
}

FramePU3::FramePU3(QWidget* parent) : RecordFrame(parent), ui_(std::make_unique<Ui::FramePU3>()) {
    ui_->setupUi(this);
    bindFields(kPu3Fields);
    setUpGrid(ui_->GridNCHSL, kAccrualColumns,
              new ErrorCellDelegate([this](int row, int column) { return accrualCellHasError(row, column); }, this));
    setUpGrid(ui_->GridStaj, kServiceColumns,
              new ErrorCellDelegate([this](int row, int column) { return serviceCellHasError(row, column); }, this));
}

FramePU3::~FramePU3() = default;

QTabWidget* FramePU3::pages() const { return ui_->PageControl; }
QTableWidget* FramePU3::accrualGrid() const { return ui_->GridNCHSL; }
QTableWidget* FramePU3::serviceGrid() const { return ui_->GridStaj; }

void FramePU3::build(const FormSource& source, int lineIndex) {
    source_ = &source;
    headerLine_ = 0;
    int line = documentStart(source, lineIndex, {kAccrualTag, kServiceTag});
    if (tagOf(source, line) == kPu3Tag) {
        clearMarks();
        headerLine_ = line + 1;
        markLineErrors(source, line);
        fillFields(source, line);
        ++line;
    } else {
        clearHeader(*this, kPu3Fields);
    }
    const int afterAccruals = listRows(ui_->GridNCHSL, kAccrualColumns, source, line, kAccrualTag, lineIndex);
    nchslRows_ = afterAccruals - line;
    listRows(ui_->GridStaj, kServiceColumns, source, afterAccruals, kServiceTag, lineIndex);
    ui_->GridNCHSL->viewport()->update();
    ui_->GridStaj->viewport()->update();
}

bool FramePU3::accrualCellHasError(int row, int column) const {
    return source_ && headerLine_ > 0 && source_->hasError(column + 2, headerLine_ + row + 1);
}

bool FramePU3::serviceCellHasError(int row, int column) const {
    return source_ && headerLine_ > 0 && source_->hasError(column + 2, headerLine_ + nchslRows_ + row + 1);
}

void FramePU3::showNchslCell(int field, int line) {
    ui_->PageControl->setCurrentIndex(0);
    moveCurrentCell(ui_->GridNCHSL, line - headerLine_ - 1, field - 2);
}

void FramePU3::showStajCell(int field, int line) {
    ui_->PageControl->setCurrentIndex(1);
    moveCurrentCell(ui_->GridStaj, line - headerLine_ - nchslRows_ - 1, field - 2);
}

void FramePU3::forgetDocument() {
    headerLine_ = -1;
    ui_->GridNCHSL->viewport()->update();
    ui_->GridStaj->viewport()->update();
}

}  // namespace veskor::frames
