/*
 * Checks one field of the current record as the user leaves it and turns the validation library's
 * error list into findings. checkField does the work: it looks up the field's check, loads the
 * record and, for a row, its document into check buffers, sets the finding position and calls the
 * check. refuseColumnChange feeds it the cell that setCurrentCell supplies. beforeLeavingRecord
 * wraps that for cursor moves, and guardWorkingSet installs it on the six working-set tables. Each
 * path clears the error flag first, so a check that is skipped never leaves an earlier error
 * behind.
 */
#include "operational_control.h"

#include "checks/record_checks.h"
#include "field_check_table.h"

namespace ambrel::field_checks {

using dataset::RowRef;
using dataset::Status;
using tables::TableId;

namespace {

// The document a row belongs to; none for a document itself.
int headerOf(int form) {
    // Row kinds map to the document they belong to: ДВИЖ to ПУ-2, СТАЖ and month rows to ПУ-3; a 0
    // result leaves the header buffer unloaded and the parent at -1.
    switch (form) {
        case tables::kDvig: return tables::kPU2;
        case tables::kStaj:
        case tables::kVznosy: return tables::kPU3;
        default: return 0;
    }
}

// A closed view gives an empty RowRef, which makes checkField return false without calling the
// library.
RowRef currentRecord(tables::TableSet& tables, int form) {
    const dataset::Table& view = tables.view(tables::viewOfCode(form));
    return view.isOpen() ? view.current() : RowRef();
}

}  // namespace

OperationalControl::OperationalControl(data_module::DataModule& data, checks::Findings& findings)
    : data_(data), findings_(findings) {}

bool OperationalControl::on() const { return data_.frontend().operationalControl(); }

// The position is the one the document check gives the same field, so that
// the finding colours the same cell. While the program edits data itself
// nothing would be reported: the library is not asked.
bool OperationalControl::checkField(int form, int k) {
    // Cleared before any early return, so every path that skips the check reports no error.
    findings_.setErrorFound(false);
    if (!on() || data_.internalOperation()) return false;
    const FieldCheck* check = fieldCheck(form, k);
    if (!check) return false;
    tables::TableSet& tables = data_.tables();
    const RowRef record = currentRecord(tables, form);
    if (!record) return false;
    checks::CheckBuffer fields, header;
    fields.load(tables, form, record);
    std::int64_t parent = -1;
    if (const int headerForm = headerOf(form)) {
        const RowRef document = currentRecord(tables, headerForm);
        header.load(tables, headerForm, document);
        parent = checks::ipuOf(document);
    }
    findings_.setPosition({checks::ipuOf(record), k, form, parent});
    // Counted only once a check is actually run, so the count stays at zero while the button is up
    // or during internal operations.
    ++libraryCalls_;
    findings_.reportCheckResult(check->run(fields, header));
    return findings_.errorFound();
}

bool OperationalControl::refuseColumnChange() {
    // Without a supplier the default cell, kind 0 and column -1, is checked, and fieldCheck has no
    // entry for it.
    const CurrentCell cell = currentCell_ ? currentCell_() : CurrentCell{};
    return checkField(cell.recordKind, cell.column);
}

Status OperationalControl::beforeLeavingRecord(dataset::Table& table, bool newRecord) {
    // A new record, a pending new record or an empty view is let go at once, with the error flag
    // cleared as a skipped check would leave it.
    if (newRecord || data_.newRecordPending() || table.isEmpty()) {
        findings_.setErrorFound(false);
        return Status::done();
    }
    return refuseColumnChange() ? Status::refused() : Status::done();
}

void OperationalControl::guardWorkingSet() {
    // The handlers capture this, so this object must outlive these tables or the handlers must be
    // replaced.
    for (TableId id : {TableId::OPU1, TableId::OPU2, TableId::ODvig, TableId::OPU3, TableId::OStaj, TableId::OVznosy})
        data_.table(id).events().beforeLeave = [this](dataset::Table& t, bool newRecord) {
            return beforeLeavingRecord(t, newRecord);
        };
}

}  // namespace ambrel::field_checks
