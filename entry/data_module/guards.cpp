// The guards of insertions and deletions, and the deletion of what belongs
// to a deleted document or pack.
#include <set>

#include "data_module.h"
#include "table_scopes.h"
#include "tables/columns.h"

namespace ambrel::data_module {

namespace col = tables::col;

using namespace dataset;
using tables::TableId;

namespace {

// The most documents of one pack, and the most ДВИЖ rows of one ПУ-2 (they
// fit on 200 sheets of a pack: 35 on the first, 40 on each other).
constexpr int kPackDocumentLimit = 200;
constexpr int kMovementRowLimit = 35 + 199 * 40;

const char* const kTooManySheets = "\rКоличество листов в пачке не должно превышать 200!\r";

// The rows of the master's current record among all rows of the table,
// whatever its filter shows.
int rowsOfMaster(const Table& rows, tables::Column linkColumn, tables::Column masterColumn) {
    const Table* master = rows.master();
    if (!master) return 0;
    const Value key = master->value(masterColumn);
    return key.isNull() ? 0 : rows.count(whereEqual(linkColumn, key), Scope::AllRows);
}

}  // namespace

Status DataModule::beforeInsert(TableId id, Table& t) {
    const bool archiveGuard = tables_.archiveShown() && !internalOperation_;
    switch (id) {
        case TableId::ODvig:
        case TableId::OStaj:
        case TableId::AStaj: return postPendingHeader(t);
        case TableId::OVznosy:
        case TableId::AVznosy:
            newRecordPending_ = true;
            return internalOperation_ ? postPendingHeader(t) : Status::refused();
        case TableId::APU2:
            if (!archiveGuard) return Status::done();
            ask("\rНельзя добавить в пачку второй документ ПУ-2!\r", "Предупреждение", Icon::Warning, Buttons::Ok);
            return Status::refused();
        case TableId::APU1:
        case TableId::APU3:
            if (!archiveGuard || rowsOfMaster(t, col::IPACH, col::IPACH) < kPackDocumentLimit) return Status::done();
            ask(kTooManySheets, "Предупреждение", Icon::Warning, Buttons::Ok);
            return Status::refused();
        case TableId::ADvig:
            if (!archiveGuard || rowsOfMaster(t, col::IPU2, col::IPU) < kMovementRowLimit) return Status::done();
            ask(kTooManySheets, "Предупреждение", Icon::Warning, Buttons::Ok);
            return Status::refused();
        default: return Status::done();
    }
}

Status DataModule::beforeDelete(TableId id, Table& t) {
    // The user cannot remove a month row of the working set.
    if (id == TableId::OVznosy && !internalOperation_) return Status::refused();

    const bool byUser = !internalOperation_;
    pendingCascade_.reset();
    if (byUser) {
        operDownBeforeDelete_ = frontend_.operationalControl();
        frontend_.setOperationalControl(false);
    }
    const auto refuse = [&] {
        if (byUser) frontend_.setOperationalControl(operDownBeforeDelete_);
        return Status::refused();
    };
    if (byUser) {
        if (id == TableId::APU2) {
            ask("\rВ архиве весь документ ПУ-2 можно удалить только вместе с пачкой!\r", "Предупреждение",
                Icon::Warning, Buttons::Ok);
            return refuse();
        }
        if (ask("\rУдалить запись?\r", "Предупреждение", Icon::Warning, Buttons::OkCancel) != Answer::Ok) return refuse();
    }
    const std::optional<Cascade> cascade = dependentsOf(id, t);
    if (cascade && byUser &&
        ask("\rВместе с этой записью будут удалены\rвсе записи, связанные с ней!\rУдалить запись?\r", "Предупреждение",
            Icon::Warning, Buttons::OkCancel) != Answer::Ok)
        return refuse();
    pendingCascade_ = cascade;
    return Status::done();
}

// The dependants go once their owner is gone, so that a failure can leave
// rows without a document but never a document without its rows.
Status DataModule::afterDelete(Table& t) {
    Status result;
    if (pendingCascade_) {
        const Cascade cascade = std::move(*pendingCascade_);
        pendingCascade_.reset();
        const FlagScope internal = internalOperationScope();
        result = removeDependents(cascade);
    }
    frontend_.closeErrorPanel();
    showCount(t);
    showStamps(t);
    if (!internalOperation_) frontend_.setOperationalControl(operDownBeforeDelete_);
    return result;
}

void DataModule::onDeleteError() {
    pendingCascade_.reset();
    if (!internalOperation_) frontend_.setOperationalControl(operDownBeforeDelete_);
}

std::optional<DataModule::Cascade> DataModule::dependentsOf(TableId id, const Table& t) const {
    switch (id) {
        case TableId::OPU2:
        case TableId::APU2:
        case TableId::OPU3:
        case TableId::APU3: break;
        case TableId::APach: break;
        default: return std::nullopt;
    }
    Cascade cascade{id, t.value(id == TableId::APach ? col::IPACH : col::IPU)};
    if (cascade.key.isNull() || !hasDependents(cascade)) return std::nullopt;
    return cascade;
}

bool DataModule::hasDependents(const Cascade& c) const {
    const auto any = [&](TableId rows, tables::Column link) {
        return tables_.table(rows).count(whereEqual(link, c.key), Scope::AllRows) > 0;
    };
    switch (c.owner) {
        case TableId::OPU2: return any(TableId::ODvig, col::IPU2);
        case TableId::APU2: return any(TableId::ADvig, col::IPU2);
        case TableId::OPU3: return any(TableId::OStaj, col::IPU3) || any(TableId::OVznosy, col::IPU3);
        case TableId::APU3: return any(TableId::AStaj, col::IPU3) || any(TableId::AVznosy, col::IPU3);
        default:
            return any(TableId::APU1, col::IPACH) || any(TableId::APU2, col::IPACH) || any(TableId::APU3, col::IPACH);
    }
}

Status DataModule::removeDependents(const Cascade& c) {
    const auto remove = [&](TableId rows, tables::Column link) {
        return table(rows).removeWhere(whereEqual(link, c.key));
    };
    switch (c.owner) {
        case TableId::OPU2: return remove(TableId::ODvig, col::IPU2);
        case TableId::APU2: return remove(TableId::ADvig, col::IPU2);
        case TableId::OPU3:
        case TableId::APU3: {
            const bool archive = c.owner == TableId::APU3;
            Status result = remove(archive ? TableId::AStaj : TableId::OStaj, col::IPU3);
            if (Status s = remove(archive ? TableId::AVznosy : TableId::OVznosy, col::IPU3); result.ok())
                result = std::move(s);
            return result;
        }
        default: return removePackDocuments(c.key);
    }
}

// Every document of the pack with all its rows. The archive tables are
// writable meanwhile and get their former state back.
Status DataModule::removePackDocuments(const Value& pack) {
    const WritableScope writable({&table(TableId::APU1), &table(TableId::APU2), &table(TableId::ADvig),
                                  &table(TableId::APU3), &table(TableId::AStaj), &table(TableId::AVznosy)});

    // A document table whose removal failed keeps its documents and their rows.
    const auto removeDocuments = [&](TableId documents, std::set<std::int64_t>& keys) {
        table(documents).forEach(whereEqual(col::IPACH, pack), Scope::AllRows, [&](const RowRef& row) {
            if (const Value key = row.value(col::IPU); key.kind() == Value::Kind::Integer) keys.insert(key.asInteger());
        });
        Status s = table(documents).removeWhere(whereEqual(col::IPACH, pack));
        if (!s.ok()) keys.clear();
        return s;
    };
    const auto removeRows = [&](TableId rows, tables::Column link, const std::set<std::int64_t>& owners) {
        if (owners.empty()) return Status::done();
        return table(rows).removeWhere([&](const RowRef& row) {
            const Value owner = row.value(link);
            return owner.kind() == Value::Kind::Integer && owners.count(owner.asInteger()) > 0;
        });
    };

    Status result;
    const auto keep = [&](Status s) {
        if (result.ok()) result = std::move(s);
    };
    std::set<std::int64_t> questionnaires, movements, individuals;
    keep(removeDocuments(TableId::APU1, questionnaires));
    keep(removeDocuments(TableId::APU2, movements));
    keep(removeDocuments(TableId::APU3, individuals));
    keep(removeRows(TableId::ADvig, col::IPU2, movements));
    keep(removeRows(TableId::AStaj, col::IPU3, individuals));
    keep(removeRows(TableId::AVznosy, col::IPU3, individuals));
    return result;
}

}  // namespace ambrel::data_module
