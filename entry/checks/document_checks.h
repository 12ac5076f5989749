// The work of the check commands without their window: one record, one
// document with its rows, or every document of chosen forms (the control
// pass that document formation runs too).
//
// The documents are those the form's view shows, checked in its order with
// each one in turn the view's current record; the rows of a document are
// found by its IPU among all rows of its row table (the month rows of a
// ПУ-3 within its reporting period), whatever a view's filter shows. In the
// working set every document checked gets its status, "O" without errors
// and "E" with an error in its header or any of its rows; a row checked
// alone can only turn its document to "E". The archive keeps its statuses.
//
// Each run releases operational control for its duration. Pending changes
// of the views are posted first; a change or a status the tables refuse
// ends the run with that failure, keeping the findings reported so far.
#pragma once

#include <functional>
#include <vector>

#include "record_checks.h"

namespace ambrel::checks {

// The record of "Проверить запись": the payer, a document, or a row of the
// current document.
enum class RecordKind { Payer, PU1, PU2, Movement, PU3, Service, Months };

// The forms a pass checks, in the order ПУ-1, ПУ-2, ПУ-3.
struct FormChoice {
    bool pu1 = false, pu2 = false, pu3 = false;
    static FormChoice all() { return {true, true, true}; }
    // One form by its code 1, 2 or 3.
    static FormChoice only(int form) { return {form == 1, form == 2, form == 3}; }
};

struct DocumentOutcome {
    int form = 0;           // 1, 2 or 3
    std::int64_t ipu = 0;
    bool error = false;     // its header or one of its rows had an error
    bool operator==(const DocumentOutcome&) const = default;
};

struct CheckRun {
    dataset::Status status;                  // not done: the run ended there
    std::vector<DocumentOutcome> documents;  // in the order checked
    // Some document of the form had an error.
    bool anyError(int form) const;
};

class DocumentChecks {
public:
    DocumentChecks(data_module::DataModule& data, Findings& findings);

    // Runs between the documents of a pass and between the rows of a ПУ-2,
    // to keep a progress window painted.
    void setPump(std::function<void()> pump) { pump_ = std::move(pump); }

    // "Проверить запись": the current record of the kind's view, or the
    // payer's. A single record is never a duplicate of another.
    dataset::Status checkRecord(RecordKind kind);
    // "Проверить документ": the current document of the form's view (1, 2
    // or 3) with its rows.
    CheckRun checkDocument(int form);
    // "Проверить документы": every document that the views show of the
    // chosen forms, each form with numbers of its own. The views return to
    // their documents in the working set and stay on their last in the
    // archive.
    CheckRun checkDocuments(FormChoice forms);

private:
    class Rows;

    dataset::Status postPendingOfForm(int form);
    dataset::Status checkAll(int form, CheckRun& run);
    dataset::Status checkCurrent(int form, const Rows& rows, SeenNumbers& seen, CheckRun& run);
    dataset::Status checkRow(RecordKind kind);
    dataset::Status writeStatus(dataset::Table& documents, std::string_view status);
    void pump() const;

    data_module::DataModule& data_;
    RecordChecks checks_;
    std::function<void()> pump_;
};

}  // namespace ambrel::checks
