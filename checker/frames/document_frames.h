// The frames of the documents with rows: a ПУ-2 with its hiring and
// dismissal rows, a ПУ-3 with its accrual and service rows. The caret may
// stand on any line of the document; the frame shows the whole of it.
#pragma once

#include "record_frame.h"

#include <memory>

class QTabWidget;
class QTableView;

namespace Ui {
class FramePU2;
class FramePU3;
}  // namespace Ui

namespace veskor::frames {

class DocumentRowsModel;

// The current error when it names a field of one of the rows: the row's
// line (from 1) and the field; line 0 when there is none.
struct RowError {
    int line = 0;
    int field = 0;
};

class FramePU2 : public RecordFrame {
    Q_OBJECT
public:
    explicit FramePU2(QWidget* parent = nullptr);
    ~FramePU2() override;

    // Shows the document that line `lineIndex` belongs to; the grid's
    // current row is that line's when it is one of the rows.
    void build(const FormSource& source, int lineIndex);

    // Puts the grid's current cell on field `field` of the row at line
    // `line` (from 1), the current error; a cell outside the grid leaves it
    // where it is, and no cell is the current error.
    void showRowCell(int field, int line);

    void clearCurrentError() override;
    std::optional<QRect> showCurrentError() override;

    // A new file: the grid lets go of the rows it showed, and no cell is
    // painted until the next build.
    void forgetDocument();

    // The header's line (from 1); 0 when the last build found none, -1
    // after a new file.
    int headerLine() const { return headerLine_; }
    QTableView* grid() const;

private:
    Mark cellMark(int row, int column) const;

    std::unique_ptr<Ui::FramePU2> ui_;
    DocumentRowsModel* rows_;
    const FormSource* source_ = nullptr;
    int headerLine_ = -1;
    RowError currentCell_;
};

class FramePU3 : public RecordFrame {
    Q_OBJECT
public:
    explicit FramePU3(QWidget* parent = nullptr);
    ~FramePU3() override;

    void build(const FormSource& source, int lineIndex);

    // Show the accrual page, or the service page, with its current cell on
    // field `field` of the row at line `line` (from 1), the current error.
    void showNchslCell(int field, int line);
    void showStajCell(int field, int line);

    void clearCurrentError() override;
    std::optional<QRect> showCurrentError() override;

    void forgetDocument();

    int headerLine() const { return headerLine_; }
    QTabWidget* pages() const;
    QTableView* accrualGrid() const;
    QTableView* serviceGrid() const;

private:
    void showCell(QTableView* grid, const DocumentRowsModel* rows, int field, int line);
    Mark cellMark(const DocumentRowsModel* rows, int row, int field) const;

    std::unique_ptr<Ui::FramePU3> ui_;
    DocumentRowsModel* accruals_;
    DocumentRowsModel* service_;
    const FormSource* source_ = nullptr;
    int headerLine_ = -1;
    RowError currentCell_;
};

}  // namespace veskor::frames
