#include "document_checks.h"

#include <optional>
#include <unordered_map>

#include "data_module/month_periods.h"
#include "dataset/batch.h"
#include "tables/columns.h"

namespace ambrel::checks {

namespace col = tables::col;

using dataset::RowRef;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using tables::View;

namespace {

View headerView(int form) { return form == tables::kPU1 ? View::PU1 : form == tables::kPU2 ? View::PU2 : View::PU3; }

// What the user typed and did not post yet is checked with the rest.
Status postPending(Table& t) {
    if (!t.isOpen()) return Status::done();
    if (t.state() == dataset::State::Insert || (t.state() == dataset::State::Edit && t.modified())) return t.post();
    return Status::done();
}

}  // namespace

// The pending changes of a form's document and row views.
Status DocumentChecks::postPendingOfForm(int form) {
    std::vector<View> views = {headerView(form)};
    if (form == tables::kPU2) views.push_back(View::Dvig);
    if (form == tables::kPU3) views.insert(views.end(), {View::Staj, View::Vznosy});
    for (View v : views)
        if (Status s = postPending(data_.view(v)); !s.ok()) return s;
    return Status::done();
}

bool CheckRun::anyError(int form) const {
    for (const DocumentOutcome& d : documents)
        if (d.form == form && d.error) return true;
    return false;
}

// The rows of one form's documents by the document's IPU, in the order of
// their tables, read once for a whole pass.
class DocumentChecks::Rows {
public:
    // The rows of every document of the form, or of one document.
    Rows(data_module::DataModule& data, int form, std::optional<std::int64_t> only) {
        if (form == tables::kPU2) movement_ = group(data.view(View::Dvig), col::IPU2, only);
        if (form != tables::kPU3) return;
        service_ = group(data.view(View::Staj), col::IPU3, only);
        months_ = group(data.view(View::Vznosy), col::IPU3, only);
        const Table& months = data.view(View::Vznosy);
        monthColumn_ = months.columnIndex(col::MONTH);
        periodColumn_ = data.view(View::PU3).columnIndex(col::PERIOD);
    }

    std::span<const RowRef> movement(std::int64_t document) const { return of(movement_, document); }
    std::span<const RowRef> service(std::int64_t document) const { return of(service_, document); }
    // The month rows of the document's reporting period.
    std::vector<RowRef> months(const RowRef& document) const {
        const std::string period = document.text(periodColumn_);
        const int first = data_module::periodMonthBound(period, false), last = data_module::periodMonthBound(period, true);
        std::vector<RowRef> out;
        for (const RowRef& row : of(months_, ipuOf(document))) {
            const Value month = row.value(monthColumn_);
            if (month.kind() == Value::Kind::Integer && month.asInteger() >= first && month.asInteger() <= last)
                out.push_back(row);
        }
        return out;
    }

private:
    using ByDocument = std::unordered_map<std::int64_t, std::vector<RowRef>>;

    static ByDocument group(const Table& rows, tables::Column link, std::optional<std::int64_t> only) {
        ByDocument out;
        const int column = rows.columnIndex(link);
        const dataset::Filter condition = only ? dataset::whereEqual(link, Value::integer(*only)) : dataset::Filter();
        rows.forEach(condition, dataset::Scope::AllRows, [&](const RowRef& row) {
            const Value key = row.value(column);
            if (key.kind() == Value::Kind::Integer) out[key.asInteger()].push_back(row);
        });
        return out;
    }
    static std::span<const RowRef> of(const ByDocument& rows, std::int64_t document) {
        const auto found = rows.find(document);
        return found == rows.end() ? std::span<const RowRef>() : std::span<const RowRef>(found->second);
    }

    ByDocument movement_, service_, months_;
    int monthColumn_ = -1, periodColumn_ = -1;
};

DocumentChecks::DocumentChecks(data_module::DataModule& data, Findings& findings)
    : data_(data), checks_(data, findings) {}

void DocumentChecks::pump() const {
    if (pump_) pump_();
}

Status DocumentChecks::checkRecord(RecordKind kind) {
    const data_module::OperationalControlReleased released(data_.frontend());
    if (kind == RecordKind::Payer) {
        (void)checks_.payer();
        return Status::done();
    }
    if (kind == RecordKind::Movement || kind == RecordKind::Service || kind == RecordKind::Months) return checkRow(kind);
    const int form = kind == RecordKind::PU1 ? tables::kPU1 : kind == RecordKind::PU2 ? tables::kPU2 : tables::kPU3;
    Table& documents = data_.view(headerView(form));
    if (Status s = postPending(documents); !s.ok()) return s;
    if (!documents.isOpen() || documents.isEmpty()) return Status::done();
    const RowRef document = documents.current();
    SeenNumbers seen;  // a single record is never a duplicate
    bool error = false;
    if (form == tables::kPU1) {
        error = checks_.pu1(document, seen);
    } else if (form == tables::kPU2) {
        error = checks_.pu2Header(document);
    } else {
        const Rows rows(data_, form, ipuOf(document));
        error = checks_.pu3Header(document, rows.service(ipuOf(document)), seen);
    }
    return writeStatus(documents, error ? "E" : "O");
}

// The row the user is on, with its document: an error turns the document
// to "E", a clean row leaves its status as it was.
Status DocumentChecks::checkRow(RecordKind kind) {
    Table& rows = data_.view(kind == RecordKind::Movement ? View::Dvig
                             : kind == RecordKind::Service ? View::Staj
                                                           : View::Vznosy);
    Table& documents = data_.view(kind == RecordKind::Movement ? View::PU2 : View::PU3);
    if (Status s = postPending(rows); !s.ok()) return s;
    if (!rows.isOpen() || rows.isEmpty() || !documents.isOpen() || documents.isEmpty()) return Status::done();
    const RowRef row = rows.current(), document = documents.current();
    SeenNumbers seen;
    const bool error = kind == RecordKind::Movement  ? checks_.movement(row, document, seen)
                       : kind == RecordKind::Service ? checks_.service(row, document)
                                                     : checks_.amounts(row, document);
    return error ? writeStatus(documents, "E") : Status::done();
}

CheckRun DocumentChecks::checkDocument(int form) {
    const data_module::OperationalControlReleased released(data_.frontend());
    CheckRun run;
    if (run.status = postPendingOfForm(form); !run.status.ok()) return run;
    Table& documents = data_.view(headerView(form));
    if (!documents.isOpen() || documents.isEmpty()) return run;
    SeenNumbers seen;
    const Rows rows(data_, form, ipuOf(documents.current()));
    run.status = checkCurrent(form, rows, seen, run);
    return run;
}

CheckRun DocumentChecks::checkDocuments(FormChoice forms) {
    const data_module::OperationalControlReleased released(data_.frontend());
    CheckRun run;
    std::vector<int> chosen;
    for (const auto& [form, on] : {std::pair{tables::kPU1, forms.pu1}, {tables::kPU2, forms.pu2}, {tables::kPU3, forms.pu3}})
        if (on) chosen.push_back(form);
    // All before the first finding: posting a new ПУ-3 gives it its month
    // rows, and new rows close the error panel, which empties the lists.
    for (int form : chosen)
        if (run.status = postPendingOfForm(form); !run.status.ok()) return run;
    for (int form : chosen)
        if (run.status = checkAll(form, run); !run.status.ok()) return run;
    return run;
}

// Every document of the form's view in turn, with numbers of this form only.
// The statuses of the pass go into the table's file as one transaction; a
// pass that stops still commits those written before it stopped.
Status DocumentChecks::checkAll(int form, CheckRun& run) {
    Table& documents = data_.view(headerView(form));
    if (!documents.isOpen()) return Status::done();
    const bool archive = data_.tables().archiveShown();
    dataset::Batch statuses(archive ? std::vector<Table*>{} : std::vector<Table*>{&documents});
    if (!statuses.started().ok()) return statuses.started();
    SeenNumbers seen;
    const Rows rows(data_, form, std::nullopt);
    const dataset::Bookmark back = documents.bookmark();
    Status s = documents.first();
    while (s.ok() && !documents.eof()) {
        s = checkCurrent(form, rows, seen, run);
        pump();
        if (s.ok()) s = documents.next();
    }
    if (s.ok() && !archive && documents.bookmarkValid(back)) s = documents.gotoBookmark(back);
    Status committed = statuses.commit();
    return s.ok() ? committed : s;
}

// The current document of the form's view, then its rows; its outcome is
// kept and, in the working set, written as its status.
Status DocumentChecks::checkCurrent(int form, const Rows& rows, SeenNumbers& seen, CheckRun& run) {
    Table& documents = data_.view(headerView(form));
    const RowRef document = documents.current();
    const std::int64_t key = ipuOf(document);
    bool error = false;
    if (form == tables::kPU1) {
        error = checks_.pu1(document, seen);
    } else if (form == tables::kPU2) {
        error = checks_.pu2Header(document);
        for (const RowRef& row : rows.movement(key)) {
            if (checks_.movement(row, document, seen)) error = true;
            pump();
        }
    } else {
        const std::span<const RowRef> service = rows.service(key);
        error = checks_.pu3Header(document, service, seen);
        for (const RowRef& row : service)
            if (checks_.service(row, document)) error = true;
        for (const RowRef& row : rows.months(document))
            if (checks_.amounts(row, document)) error = true;
    }
    run.documents.push_back({form, key, error});
    return writeStatus(documents, error ? "E" : "O");
}

// The status of the current document, in the working set only; written
// only when it changes.
Status DocumentChecks::writeStatus(Table& documents, std::string_view status) {
    if (data_.tables().archiveShown() || documents.isEmpty() || documents.text(col::CSTATUS) == status)
        return Status::done();
    const data_module::FlagScope internal = data_.internalOperationScope();
    Status s = documents.edit();
    if (s.ok()) s = documents.setValue(col::CSTATUS, Value::text(status));
    if (s.ok()) s = documents.post();
    if (!s.ok()) (void)documents.cancel();
    return s;
}

}  // namespace ambrel::checks
