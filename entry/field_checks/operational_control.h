// Operational control: while its tool button is down, a field is checked
// the moment the user leaves it, on a card or in a grid column, and each
// finding is shown at once in a message box; an error holds the user, in
// the field (the card puts the focus back), in the grid's column (the grid
// refuses the column change) or on the record (the working-set document and
// row tables refuse to leave it). Warnings never hold. While the button is
// up nothing is read, called or shown.
//
// The grids' column changes and the tables' moves are judged by the current
// cell of the current grid (the grid the user entered last and the logical
// field of its selected column), whichever grid or table moves. A record
// that was new when the move began can always be left; so can a record of
// an empty view. While the program edits data itself (the data module's
// internal operation) nothing is reported and nothing is refused.
//
// No widgets: the findings' boxes go through the data module's frontend.
#pragma once

#include <functional>

#include "checks/finding_lists.h"
#include "data_module/data_module.h"

namespace ambrel::field_checks {

// Where the user works: the record kind of the current grid (0 for a grid
// without one, the archive's packs) and the logical field of its selected
// column (-1 for none).
struct CurrentCell {
    int recordKind = 0;
    int column = -1;
};

class OperationalControl {
public:
    OperationalControl(data_module::DataModule& data, checks::Findings& findings);
    OperationalControl(const OperationalControl&) = delete;
    OperationalControl& operator=(const OperationalControl&) = delete;

    // Tells where the user works whenever a column or a move is judged.
    void setCurrentCell(std::function<CurrentCell()> cell) { currentCell_ = std::move(cell); }

    // The tool button "Оперативный контроль" is down.
    bool on() const;

    // Checks logical field k of the current record of a record kind's view
    // (for a row, with its document, the current record of the header's
    // view), as the user leaves it. True when an error holds the user.
    bool checkField(int form, int k);
    // The user is about to leave the selected column of a grid: true when
    // the current cell of the current grid has an error.
    bool refuseColumnChange();
    // The cursor of a working-set document or row table is about to leave
    // its record.
    dataset::Status beforeLeavingRecord(dataset::Table& table, bool newRecord);
    // The six working-set document and row tables refuse to leave a record
    // whose current cell has an error.
    void guardWorkingSet();

    // How many times the library was called, for those who must know that
    // it was not.
    int libraryCalls() const { return libraryCalls_; }

private:
    data_module::DataModule& data_;
    checks::Findings& findings_;
    std::function<CurrentCell()> currentCell_;
    int libraryCalls_ = 0;
};

}  // namespace ambrel::field_checks
