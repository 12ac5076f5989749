#include "pack_mover.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "data_module/month_periods.h"
#include "data_module/table_scopes.h"
#include "dataset/batch.h"
#include "pack_numbers.h"
#include "pack_writer/pack_marks.h"
#include "tables/columns.h"

namespace ambrel::archive {

namespace col = tables::col;

using dataset::Filter;
using dataset::Op;
using dataset::RowRef;
using dataset::Scope;
using dataset::State;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using dataset::whereEqual;
using pack_writer::Form;
using pack_writer::RegisteredPack;
using tables::TableId;

namespace {

// A table of the working set, its twin in the archive, the column that
// links its rows to their document, and how many of its leading columns
// the archive takes: the record's own fields, without the stamps, keys
// and the working set's pack marks.
struct Twin {
    TableId working, archived;
    tables::Column link;
    int columns;
};

constexpr Twin kMovements{TableId::ODvig, TableId::ADvig, col::IPU2, 9};
constexpr Twin kServices{TableId::OStaj, TableId::AStaj, col::IPU3, 6};
constexpr Twin kMonths{TableId::OVznosy, TableId::AVznosy, col::IPU3, 0};

Twin documentTwin(Form form) {
    switch (form) {
        case Form::PU1: return {TableId::OPU1, TableId::APU1, col::IPACH, 26};
        case Form::PU2: return {TableId::OPU2, TableId::APU2, col::IPACH, 7};
        case Form::PU3: break;
    }
    return {TableId::OPU3, TableId::APU3, col::IPACH, 13};
}

// The rows a document owns, by the tables they are in.
std::vector<Twin> rowTwins(Form form) {
    if (form == Form::PU2) return {kMovements};
    if (form == Form::PU3) return {kServices, kMonths};
    return {};
}

// A refusal of the program's own change is a failure to report.
Status required(Status s) {
    if (s.isRefused()) return Status::failed("Запись в архив отклонена.");
    return s;
}

// The rows whose column holds one of the keys.
std::function<bool(const RowRef&)> among(tables::Column column, const std::vector<Value>& keys) {
    std::unordered_set<std::int64_t> wanted;
    for (const Value& key : keys)
        if (!key.isNull()) wanted.insert(key.asInteger());
    return [column, wanted = std::move(wanted)](const RowRef& row) {
        const Value value = row.value(column);
        return !value.isNull() && wanted.contains(value.asInteger());
    };
}

// Copies the first columns of a row, by name, into the record being edited.
Status copyColumns(const RowRef& from, Table& to, int count) {
    for (int c = 0; c < count; ++c)
        if (Status s = to.setValue(from.table().column(c).name, from.value(c)); !s.ok()) return s;
    return Status::done();
}

// Appends a row through fill and posts it. The key of the new row once it
// is posted, also when what its post set off failed.
Status appendRow(Table& table, const std::function<Status()>& fill, Value* key = nullptr) {
    Status s = required(table.append());
    if (!s.ok()) return s;
    s = fill();
    if (s.ok()) s = required(table.post());
    if (table.state() != State::Browse) {
        (void)table.cancel();
        return s;
    }
    if (key) *key = table.value(col::IPU);
    return s;
}

class Mover {
public:
    explicit Mover(data_module::DataModule& data) : data_(data) {}

    Status run(const pack_writer::PackRegistry& registry) {
        for (std::size_t i = 0; i < registry.size(); ++i)
            if (Status s = movePack(registry[i]); !s.ok()) return report(s, registry, i);
        return Status::done();
    }

    bool movedAny() const { return moved_ > 0; }

private:
    Table& table(TableId id) { return data_.table(id); }

    // The pack row, the copies and the deletion from the working set are
    // one batch: the pack is in the archive whole or still in the working
    // set whole, whenever the program stops.
    Status movePack(const RegisteredPack& entry) {
        packNumber_ = fiveDigits(std::to_string(entry.number));
        const std::vector<RowRef> documents = packedDocuments(entry);
        std::vector<Value> keys;
        for (const RowRef& document : documents) keys.push_back(document.value(col::IPU));
        std::vector<Table*> tables = {&table(TableId::APach)};
        for (bool archived : {true, false})
            for (Table* t : batchTables(entry.form, archived)) tables.push_back(t);
        tables.push_back(&table(TableId::PackFiles));
        dataset::Batch batch(tables);
        Status s = batch.started();
        Value pack;
        if (s.ok()) s = addPack(entry, pack);
        if (s.ok()) s = pack_writer::handOverPackFiles(table(TableId::PackFiles), entry.number, pack.asInteger());
        if (s.ok()) s = copyDocuments(entry.form, documents, pack);
        if (s.ok()) s = removeDocuments(entry.form, keys);
        if (s.ok()) s = batch.commit();
        if (s.ok() || batch.savedDespiteFailure()) moved_ += int(keys.size());
        savedAnyway_ = batch.savedDespiteFailure();
        return s;
    }

    Status addPack(const RegisteredPack& entry, Value& pack) {
        const auto allowed = data_.packCreationScope();
        Table& packs = table(TableId::APach);
        Status s = appendRow(packs, [&] {
            Status f = packs.setValue(col::GODPACH, Value::text(entry.year));
            if (f.ok()) f = packs.setValue(col::NOMPACH, Value::text(packNumber_));
            if (f.ok()) f = packs.setValue(col::TYPD, Value::text(formCode(entry.form)));
            return f;
        });
        if (s.ok()) pack = packs.value(col::IPACH);
        return s;
    }

    // The pack's documents, in the order of their table; the working set
    // keeps them as they are until they are copied.
    std::vector<RowRef> packedDocuments(const RegisteredPack& entry) {
        const Filter which = whereEqual(col::GODPACH, Value::text(entry.year))
                                 .where(col::NOMPACH, Op::Equal, Value::text(std::to_string(entry.number)))
                                 .where(col::CSTATUS, Op::Equal, Value::text(std::string(pack_writer::kPackedStatus)));
        std::vector<RowRef> documents;
        table(documentTwin(entry.form).working).forEach(which, Scope::AllRows, [&](const RowRef& row) {
            documents.push_back(row);
        });
        return documents;
    }

    // The tables of a form's documents and their rows, on one side.
    std::vector<Table*> batchTables(Form form, bool archived) {
        const auto of = [archived](const Twin& twin) { return archived ? twin.archived : twin.working; };
        std::vector<Table*> out = {&table(of(documentTwin(form)))};
        for (const Twin& rows : rowTwins(form)) out.push_back(&table(of(rows)));
        return out;
    }

    Status copyDocuments(Form form, const std::vector<RowRef>& documents, const Value& pack) {
        for (const RowRef& document : documents)
            if (Status s = copyDocument(form, document, pack); !s.ok()) return s;
        return Status::done();
    }

    // The document with its rows.
    Status copyDocument(Form form, const RowRef& document, const Value& pack) {
        Value copy;
        Table& archived = table(documentTwin(form).archived);
        // A new ПУ-3 gets its twelve month rows when it is posted.
        Status s = appendRow(
            archived,
            [&] {
                Status f = copyColumns(document, archived, documentTwin(form).columns);
                if (f.ok()) f = archived.setValue(col::IPACH, pack);
                return f;
            },
            &copy);
        if (!s.ok()) return s;
        const Value key = document.value(col::IPU);
        if (form == Form::PU2) return copyRows(kMovements, key, copy);
        if (form == Form::PU3) {
            s = copyRows(kServices, key, copy);
            if (s.ok()) s = copyAmounts(document, copy);
        }
        return s;
    }

    Status copyRows(const Twin& twin, const Value& from, const Value& to) {
        std::vector<RowRef> rows;
        table(twin.working).forEach(whereEqual(twin.link, from), Scope::AllRows,
                                    [&](const RowRef& row) { rows.push_back(row); });
        Table& archived = table(twin.archived);
        for (const RowRef& row : rows) {
            const Status s = appendRow(archived, [&] {
                Status f = copyColumns(row, archived, twin.columns);
                if (f.ok()) f = archived.setValue(twin.link, to);
                return f;
            });
            if (!s.ok()) return s;
        }
        return Status::done();
    }

    // The amounts of the months of the document's reporting period, each
    // month row found by its document and month; the archived document's
    // other months stay empty.
    Status copyAmounts(const RowRef& document, const Value& to) {
        const std::string period = document.text(col::PERIOD);
        const Value from = document.value(col::IPU);
        Table& months = table(TableId::AVznosy);
        Status s;
        for (int month = data_module::periodMonthBound(period, false);
             s.ok() && month <= data_module::periodMonthBound(period, true); ++month) {
            const Value m = Value::integer(month);
            const RowRef source =
                table(TableId::OVznosy)
                    .lookup(whereEqual(col::IPU3, from).where(col::MONTH, Op::Equal, m), Scope::AllRows);
            const auto empty = [&](tables::Column amount) { return source.value(amount).isNull(); };
            if (!source || std::all_of(std::begin(tables::kMonthAmounts), std::end(tables::kMonthAmounts), empty))
                continue;
            const dataset::Located at = months.locate(whereEqual(col::IPU3, to).where(col::MONTH, Op::Equal, m));
            s = at.status;
            if (s.ok() && !at.found) s = Status::failed("В архиве у документа нет строки месяца " + std::to_string(month) + ".");
            if (s.ok()) s = months.edit();
            for (tables::Column amount : tables::kMonthAmounts)
                if (s.ok()) s = months.setValue(amount, source.value(amount));
            if (s.ok()) s = required(months.post());
            if (!s.ok()) (void)months.cancel();
        }
        return s;
    }

    // The pack's documents with their rows, out of the working set.
    Status removeDocuments(Form form, const std::vector<Value>& keys) {
        const auto internal = data_.internalOperationScope();
        const std::vector<Table*> tables = batchTables(form, false);
        const std::vector<Twin> rows = rowTwins(form);
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (Status s = tables[i]->removeWhere(among(i == 0 ? col::IPU : rows[i - 1].link, keys)); !s.ok()) return s;
        return Status::done();
    }

    Status report(const Status& cause, const pack_writer::PackRegistry& registry, std::size_t failedPack) {
        std::string text = "Перенос пачек в архив прерван.\r" + cause.message();
        if (savedAnyway_) text += "\rПачка " + packNumber_ + " перенесена в архив.";
        std::string left;
        for (std::size_t i = failedPack + (savedAnyway_ ? 1 : 0); i < registry.size(); ++i)
            left += (left.empty() ? "" : ", ") + fiveDigits(std::to_string(registry[i].number));
        if (!left.empty())
            text += "\rНе перенесённые в архив документы пачек " + left + " остались в оперативных данных.";
        return Status::failed(text);
    }

    data_module::DataModule& data_;
    std::string packNumber_;    // the pack being moved, as stored
    bool savedAnyway_ = false;  // its batch was reported failed and is on disk all the same
    int moved_ = 0;
};

}  // namespace

Status movePacksToArchive(data_module::DataModule& data, const pack_writer::PackRegistry& registry) {
    if (registry.empty()) return Status::done();
    const std::vector<Table*> archive = {&data.table(TableId::APach), &data.table(TableId::APU1),
                                         &data.table(TableId::APU2),  &data.table(TableId::ADvig),
                                         &data.table(TableId::APU3),  &data.table(TableId::AStaj),
                                         &data.table(TableId::AVznosy)};
    // "Все документы" leaves the packs read-only; the mover writes them.
    const data_module::WritableScope writable(archive);
    // Each row posted is then shown and current, and its key the one read.
    const data_module::FiltersOff unfiltered(archive);
    if (!unfiltered.status().ok()) return unfiltered.status();
    Mover mover(data);
    Status result = mover.run(registry);
    if (mover.movedAny()) {
        data.frontend().closeErrorPanel();
        // The working set's current ПУ-3 shows its own months again.
        const Table& individuals = data.view(tables::View::PU3);
        if (Status s = data.filterMonthsByPeriod(individuals.text(col::PERIOD)); result.ok()) result = std::move(s);
    }
    return result;
}

}  // namespace ambrel::archive
