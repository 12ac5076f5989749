// The handlers of new records, edits, posts, cancels and scrolls.
#include "codec/cp1251.h"
#include "data_module.h"
#include "tables/columns.h"

namespace ambrel::data_module {

namespace col = tables::col;

using namespace dataset;
using namespace codec::literals;
using input_rules::Form;
using tables::TableId;
using tables::View;

namespace {

bool isPu1(TableId id) { return id == TableId::OPU1 || id == TableId::APU1; }
bool isPu2(TableId id) { return id == TableId::OPU2 || id == TableId::APU2; }
bool isPu3(TableId id) { return id == TableId::OPU3 || id == TableId::APU3; }
bool isDvig(TableId id) { return id == TableId::ODvig || id == TableId::ADvig; }


}  // namespace

void DataModule::bindEvents() {
    for (TableId id : kDocumentAndRowTables) {
        Events& e = table(id).events();
        e.onNewRecord = [this, id](Table& t) { return onNewRecord(id, t); };
        e.afterEdit = [this](Table& t) { return afterEdit(t); };
        e.afterCancel = [this](Table&) {
            newRecordPending_ = false;
            return Status::done();
        };
        e.beforeInsert = [this, id](Table& t) { return beforeInsert(id, t); };
    }
    for (TableId id : {TableId::OPU1, TableId::APU1}) table(id).events().beforePost = [this](Table& t) { return clearCertificate(t); };

    std::vector<TableId> withPacks(kDocumentAndRowTables.begin(), kDocumentAndRowTables.end());
    withPacks.push_back(TableId::APach);
    for (TableId id : withPacks) {
        Events& e = table(id).events();
        e.afterPost = [this, id](Table& t) { return afterPost(id, t); };
        e.beforeDelete = [this, id](Table& t) { return beforeDelete(id, t); };
        e.afterDelete = [this](Table& t) { return afterDelete(t); };
        e.onDeleteError = [this](Table&, const Status&) { onDeleteError(); };
    }

    for (TableId id : {TableId::OPU1, TableId::OPU2, TableId::ODvig})
        table(id).events().afterScroll = [this](Table& t) {
            showStamps(t);
            return Status::done();
        };
    for (TableId id : {TableId::OPU3, TableId::APU3})
        table(id).events().afterScroll = [this](Table& t) { return afterPu3Scroll(t); };

    Events& packs = table(TableId::APach).events();
    packs.onNewRecord = [this](Table& t) { return onNewPack(t); };
    packs.afterScroll = [this](Table&) {
        frontend_.packScrolled();
        return Status::done();
    };

    // Only a month its document already has is a duplicate; a full disk or
    // any other failure keeps its own words.
    table(TableId::OVznosy).events().onPostError = [](Table&, Status& failure) {
        if (failure.cause() == Status::Cause::KeyClash) failure.setMessage("Дубль номера месяца!");
    };
}

Status DataModule::onNewRecord(TableId id, Table& t) {
    frontend_.closeErrorPanel();
    newRecordPending_ = true;
    if (Status s = t.setValue(col::DCREATE, Value::dateTime(now())); !s.ok()) return s;
    if (internalOperation_) return Status::done();
    return fillDefaults(id, t);
}

// Packs come only from the archive mover and the imports; any other new
// pack is refused before it counts as a pending new record.
Status DataModule::onNewPack(Table& packs) {
    if (!packCreationAllowed_) return Status::refused();
    return onNewRecord(TableId::APach, packs);
}

// The defaults of a new record, most of them from the payer's row.
Status DataModule::fillDefaults(TableId id, Table& t) {
    const RowRef payer = table(TableId::OSV).current();
    const auto fromPayer = [&](tables::Column column) { return payer ? payer.value(column) : Value(); };
    const auto typeOf = [&](Form form) { return Value::text(typePicks_.entry(form)); };
    std::vector<std::pair<tables::Column, Value>> values;
    if (t.columnIndex(col::DDOC) >= 0) values.emplace_back(col::DDOC, Value::date(today()));
    if (isPu1(id)) {
        values.emplace_back(col::CTIPF, typeOf(Form::PU1));
        for (tables::Column column :
             {col::CMRPUN, col::CMRRAY, col::CMROBL, col::CMRSTRAN, col::CPASNVYD, col::NPINDEX, col::CPADRES})
            values.emplace_back(column, fromPayer(column));
        values.emplace_back(col::CRTEL, fromPayer(col::TELOK));
        if (noPersonalNumbers()) values.emplace_back(col::CPASLNOM, Value::text("00000000000000"));
    } else if (isDvig(id)) {
        if (const Value hired = fromPayer(col::DPRI); !hired.isNull()) values.emplace_back(col::DPRI, hired);
        values.emplace_back(col::NKVDP, fromPayer(col::NKVDP));
    } else if (isPu2(id)) {
        const CivilDate day = civil(today());
        values.emplace_back(col::CTIPF, typeOf(Form::PU2));
        values.emplace_back(col::CTELNAN, fromPayer(col::TELOK));
        values.emplace_back(col::PERIOD, Value::text(std::to_string((day.month - 1) / 3 + 1)));
        values.emplace_back(col::GOD, Value::text(std::to_string(day.year)));
    } else if (isPu3(id)) {
        values.emplace_back(col::CTIPF, typeOf(Form::PU3));
    }
    for (const auto& [column, value] : values)
        if (Status s = t.setValue(column, value); !s.ok()) return s;
    return Status::done();
}

Status DataModule::afterEdit(Table& t) {
    if (internalOperation_) return Status::done();
    return t.setValue(col::DEDIT, Value::dateTime(now()));
}

// A registration carries no issued certificate.
Status DataModule::clearCertificate(Table& t) {
    if (t.text(col::CTIPF) != "Р"_w) return Status::done();
    for (tables::Column column : {col::CSSSNZL, col::CSSSFZL, col::CSSSIZL, col::CSSSOZL, col::DSSSRZL})
        if (!t.isNull(t.columnIndex(column)))
            if (Status s = t.setValue(column, Value()); !s.ok()) return s;
    return Status::done();
}

Status DataModule::afterPost(TableId id, Table& t) {
    Status result;
    if (newRecordPending_) {
        newRecordPending_ = false;
        if (isPu3(id)) result = giveMonthRows(id, t);
    }
    showCount(t);
    return result;
}

// Twelve month rows for a ПУ-3, those it lacks, looked up past the filter.
Status DataModule::giveMonthRows(TableId id, Table& document) {
    Table& months = table(id == TableId::OPU3 ? TableId::OVznosy : TableId::AVznosy);
    const Value key = document.value(col::IPU);
    if (key.isNull() || !months.isOpen()) return Status::done();
    {
        const FlagScope internal = internalOperationScope();
        for (int month = 1; month <= 12; ++month) {
            const Filter row = whereEqual(col::IPU3, key).where(col::MONTH, Op::Equal, Value::integer(month));
            if (months.lookup(row, Scope::AllRows)) continue;
            Status s = months.append();
            if (s.ok()) s = months.setValue(col::IPU3, key);
            if (s.ok()) s = months.setValue(col::MONTH, Value::integer(month));
            if (s.ok()) s = months.post();
            if (!s.ok()) {
                (void)months.cancel();
                return s;
            }
        }
    }
    if (&document != &view(View::PU3)) return Status::done();
    return filterMonthsByPeriod(document.text(col::PERIOD));
}

// Only the ПУ-3 table the view shows decides which months are shown.
Status DataModule::afterPu3Scroll(Table& t) {
    if (internalOperation_ || &t != &view(View::PU3)) return Status::done();
    return filterMonthsByPeriod(t.text(col::PERIOD));
}

}  // namespace ambrel::data_module
