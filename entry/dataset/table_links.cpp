// The links of a detail table to its master, and the sums over its view.
#include "table.h"

#include <algorithm>

namespace ambrel::dataset {

// ---- master and details -----------------------------------------------------

Status Table::setMaster(Table& master, std::string_view masterColumn, std::string_view linkColumn) {
    const int m = master.columnIndex(masterColumn), l = columnIndex(linkColumn);
    if (m < 0 || l < 0 || &master == this) return Status::failed("Неверная связь таблиц.");
    clearMaster();
    master_ = &master;
    masterColumn_ = m;
    rows_.setLink(l);
    master.details_.push_back(this);
    return followMaster();
}

void Table::clearMaster() {
    if (!master_) return;
    auto& siblings = master_->details_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    master_ = nullptr;
    rows_.setLink(-1);
    if (!open_) return;
    const Slot previous = currentSlot();
    rows_.rebuildView();
    (void)finishViewChange(previous);
}

Value Table::masterKey() const {
    if (!master_ || !master_->open_ || master_->state_ == State::Insert) return {};
    const Slot slot = master_->currentSlot();
    if (slot == kNoSlot) return {};
    Value key;
    if (!convertToColumn(schema_, rows_.linkColumn(), master_->rows_.store().get(slot, masterColumn_), key, false).ok()) return {};
    return key;
}

Status Table::followMaster() {
    if (!open_) return Status::done();
    Value key = masterKey();
    if (state_ != State::Browse) {
        if (key == rows_.linkValue()) return Status::done();
        if (Status s = settle(); !s.ok()) discardEdit();
    }
    rows_.setLinkValue(std::move(key));
    rows_.rebuildView();
    placeCursor(0);
    bof_ = true;
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
}

Status Table::notifyDetails() {
    Status result;
    for (Table* detail : std::vector<Table*>(details_)) {
        if (detail->masterKey() == detail->rows_.linkValue() && detail->open_) continue;
        if (Status s = detail->followMaster(); result.ok()) result = std::move(s);
    }
    return result;
}

// ---- aggregates ----------------------------------------------------------------

void Table::addAggregate(std::string name, std::string_view column, std::string_view groupColumn) {
    const int c = columnIndex(column), g = columnIndex(groupColumn);
    if (c >= 0 && g >= 0) aggregates_.push_back({std::move(name), c, g});
}

void Table::setAggregatesActive(bool on) {
    aggregatesActive_ = on;
    notify(TableObserver::Change::Reset);
}

Value Table::aggregate(std::string_view name) const {
    if (!aggregatesActive_ || !open_) return {};
    const auto it = std::find_if(aggregates_.begin(), aggregates_.end(), [&](const Aggregate& a) { return a.name == name; });
    if (it == aggregates_.end()) return {};
    const RowRef row = current();
    if (!row) return {};
    return rows_.total(it->column, it->group, row.value(it->group));
}

}  // namespace ambrel::dataset
