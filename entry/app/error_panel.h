// The error panel at the foot of the main window: the findings of the last
// check command, one line each, with a close button "X" (also Esc anywhere
// in the window that no control takes) and a splitter that keeps the panel
// between 40 and 150 pixels high. Choosing a line, or clicking the chosen
// one again, leads to its finding: the page, the document and record, the
// field's column in the grid, and in card mode the marks of every field of
// that record that has a finding; Enter or a double click then opens the
// field. Independently of the panel the six data grids paint the cells that
// have a finding (unless "Не выделять ошибки в таблице" is on) and the
// payer's page marks its edits. Closing the panel forgets the findings and
// takes every mark away.
#pragma once

#include <QObject>

#include "checks/finding_lists.h"

class QPushButton;
class QSplitter;
class QTableWidget;
class QWidget;

namespace ambrel::app {

class DataGrid;
class MainWindow;

class ErrorPanel : public QObject {
    Q_OBJECT
public:
    ErrorPanel(MainWindow& window, checks::Findings& findings, QWidget& panel, QTableWidget& list, QPushButton& close,
               QSplitter& splitter);

    // After a check command: the panel with every finding and the first one
    // chosen; with none, the panel closes.
    void showErrorList();
    // The panel hidden, the findings forgotten (their counts stay), every
    // mark taken away and the grids painted again. It runs for every record
    // added or deleted, the imports' too: with nothing listed and nothing
    // marked it only forgets the findings.
    void close();
    // The six data grids painted again, so that their cells follow the
    // findings.
    void refreshGrids();
    // After a command that emptied the findings and did not show them (it
    // failed, or had nothing to show): an open panel lists the findings
    // there are now, with no line chosen, or closes when there are none, so
    // that a line never leads to another line's finding. The grids follow.
    void followLists();

    // Leads to the finding of a line of the list. A line without a position
    // leads nowhere.
    void choose(int row);
    // Opens the field of the chosen line: the grid's cell editor, the card's
    // field, or the payer's edit.
    void gotoErrorField();

    // The payer's edit at a position of the payer's table: the chosen
    // finding's takes the focus and maroon, others pink.
    void markPayerField(int position, bool current);
    void clearPayerMarks();

    QWidget& panel() const { return panel_; }
    QTableWidget& list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLines();
    void clearMarks();
    const checks::FindingPosition* positionOf(int row) const;
    void focusOrMakeCurrent(DataGrid* grid);
    void showServicePage(int form);
    void markCard(const checks::FindingPosition& p);
    bool cellMarked(const DataGrid& grid, int row, int tableColumn) const;
    QWidget* payerEdit(int position) const;

    MainWindow& window_;
    checks::Findings& findings_;
    QWidget& panel_;
    QTableWidget& list_;
    QSplitter& splitter_;
    bool shownBefore_ = false;
    bool payerMarked_ = false;  // some payer's edit shows a mark
    std::uint64_t listed_ = 0;  // the findings' generation the lines belong to
};

}  // namespace ambrel::app
