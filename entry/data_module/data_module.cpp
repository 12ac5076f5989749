#include "data_module.h"

#include <array>

#include "month_periods.h"
#include "tables/columns.h"

namespace ambrel::data_module {

namespace col = tables::col;

using namespace dataset;
using tables::TableId;
using tables::View;

namespace {

bool hasUnpostedChanges(const Table& t) {
    return t.isOpen() && (t.state() == State::Insert || (t.state() == State::Edit && t.modified()));
}

}  // namespace

DataModule::DataModule(std::filesystem::path dataFolder, Frontend& frontend)
    : frontend_(frontend), tables_(std::move(dataFolder)) {
    bindEvents();
    input_rules::bindColumnRules(tables_, *this);
}

DataModule::~DataModule() {
    // Closing moves the detail tables; nothing of that is to reach the window.
    for (TableId id : tables::allTables()) table(id).events() = {};
    tables_.closeAll();
}

int DataModule::currentYear() const { return civil(today()).year; }

Answer DataModule::ask(std::string text, std::string caption, Icon icon, Buttons buttons) {
    return frontend_.ask({std::move(text), std::move(caption), icon, buttons});
}

// ---- the save question --------------------------------------------------

bool DataModule::anyTableInserting() const {
    for (TableId id : kDocumentAndRowTables)
        if (tables_.table(id).isOpen() && tables_.table(id).state() == State::Insert) return true;
    const Table& payer = tables_.table(TableId::OSV);
    return payer.isOpen() && payer.state() == State::Insert;
}

bool DataModule::pendingChanges() const {
    if (anyTableInserting() || hasUnpostedChanges(tables_.table(TableId::OSV))) return true;
    for (TableId id : kDocumentAndRowTables)
        if (hasUnpostedChanges(tables_.table(id))) return true;
    return false;
}

Answer DataModule::askSaveChanges() {
    if (!pendingChanges()) return Answer::No;
    const Answer answer = ask("Сохранить изменения?", "Вопрос", Icon::Question, Buttons::YesNoCancel);
    if (answer == Answer::Yes) {
        std::vector<TableId> order = {TableId::OSV};
        order.insert(order.end(), kDocumentAndRowTables.begin(), kDocumentAndRowTables.end());
        for (TableId id : order) {
            Table& t = table(id);
            if (!hasUnpostedChanges(t)) continue;
            const Status s = t.post();
            if (s.ok()) continue;
            if (s.isFailed()) ask(s.message(), "Ошибка", Icon::Error, Buttons::Ok);
            return Answer::Cancel;
        }
    } else if (answer == Answer::No) {
        // Rows before their documents: cancelling a document would post its
        // rows' pending changes first.
        (void)table(TableId::OSV).cancel();
        for (auto it = kDocumentAndRowTables.rbegin(); it != kDocumentAndRowTables.rend(); ++it)
            (void)table(*it).cancel();
    }
    return answer;
}

// ---- the month filter ---------------------------------------------------

Status DataModule::filterMonthsByPeriod(std::string_view period) {
    Table& document = view(View::PU3);
    Table& months = view(View::Vznosy);
    if (!document.isOpen() || !months.isOpen() || document.isEmpty() || document.state() == State::Insert)
        return Status::done();
    const Value key = document.value(col::IPU);
    if (key.isNull()) return Status::done();
    Filter filter;
    filter.where(col::MONTH, Op::GreaterOrEqual, Value::integer(periodMonthBound(period, false)))
        .where(col::MONTH, Op::LessOrEqual, Value::integer(periodMonthBound(period, true)))
        .where(col::IPU3, Op::Equal, key);
    return months.setFilter(filter);
}

Status DataModule::postPendingHeader(Table& rows) {
    Table* header = rows.master();
    if (!header || !header->isOpen()) return Status::refused();
    if (header->state() == State::Insert) return header->post();
    return header->isEmpty() ? Status::refused() : Status::done();
}

// ---- status bar -----------------------------------------------------------

void DataModule::showStamps(const Table& t) {
    const auto stamp = [&](tables::Column column) {
        const Value v = t.value(column);
        return v.kind() == Value::Kind::DateTime ? dateTimeText(v.asDateTime()) : std::string();
    };
    frontend_.setStatusText(1, stamp(col::DCREATE));
    frontend_.setStatusText(2, stamp(col::DEDIT));
}

void DataModule::showCount(const Table& t) {
    frontend_.setStatusText(3, "Записей: " + std::to_string(t.recordCount()));
}

}  // namespace ambrel::data_module
