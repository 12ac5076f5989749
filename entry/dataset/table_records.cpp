// The records: inserted, edited, posted, cancelled and deleted, each
// written to the table's file before it returns.
#include "table.h"

#include <algorithm>
#include <limits>

#include "table_file.h"

namespace ambrel::dataset {

// ---- records --------------------------------------------------------------------

Status Table::insert() { return beginInsert(false); }
Status Table::append() { return beginInsert(true); }

Status Table::beginInsert(bool append) {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settleToLeave(); !s.ok()) return s;
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    if (Status s = call(events_.beforeInsert); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    if (!open_ || state_ != State::Browse) return Status::refused();
    (void)dropKept();
    buffer_.assign(schema_.columns.size(), Value());
    for (int c = 0; c < columnCount(); ++c)
        if (!schema_.columns[c].defaultValue.isNull())
            (void)convertToColumn(schema_, c, schema_.columns[c].defaultValue, buffer_[c], false);
    if (master_) buffer_[rows_.linkColumn()] = rows_.linkValue();
    insertPos_ = append || pos_ < 0 ? int(rows_.view().size()) : pos_;
    editSlot_ = kNoSlot;
    state_ = State::Insert;
    modified_ = false;
    if (Status s = call(events_.onNewRecord); !s.ok()) {
        discardEdit();
        notify(TableObserver::Change::Reset);
        return s;
    }
    modified_ = false;
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterInsert); result.ok()) result = std::move(s);
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
}

Status Table::edit() {
    if (!open_) return Status::failed("Таблица закрыта.");
    if (state_ != State::Browse) return Status::done();
    if (rows_.view().empty()) return insert();
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (Status s = call(events_.beforeEdit); !s.ok()) return s;
    const Slot slot = currentSlot();
    if (!open_ || state_ != State::Browse || slot == kNoSlot) return Status::refused();
    buffer_.resize(schema_.columns.size());
    for (int c = 0; c < columnCount(); ++c) buffer_[c] = schema_.columns[c].calculated ? Value() : rows_.store().get(slot, c);
    editSlot_ = slot;
    state_ = State::Edit;
    modified_ = false;
    notify(TableObserver::Change::Reset);
    return call(events_.afterEdit);
}

std::vector<Value> Table::fileValues(const std::vector<Value>& record) const {
    std::vector<Value> values(file_ ? file_->columns().size() : 0);
    for (int c = 0; c < columnCount(); ++c)
        if (fileColumn_[c] >= 0) values[fileColumn_[c]] = record[c];
    return values;
}

Status Table::post() {
    if (!open_) return Status::failed("Таблица закрыта.");
    if (state_ == State::Browse) return Status::done();
    if (Status s = flushInput(); !s.ok()) return s;
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (Status s = call(events_.beforePost); !s.ok()) return s;
    if (!open_ || state_ == State::Browse) return Status::refused();

    const int autoInc = [&] {
        for (int c = 0; c < columnCount(); ++c)
            if (schema_.columns[c].type == ColumnType::AutoInc) return c;
        return -1;
    }();
    Status written;
    std::int64_t key = 0;
    if (state_ == State::Insert) {
        if (file_) written = file_->insertRow(fileValues(buffer_), key);
        else key = ++memoryKey_;
        if (written.ok() && autoInc >= 0 && key > std::numeric_limits<std::int32_t>::max())
            written = Status::failed("Исчерпаны номера записей таблицы.");
    } else if (file_) {
        written = file_->updateRow(rows_.store().key(editSlot_), fileValues(buffer_));
    }
    // A write reported failed that reached the file all the same is posted
    // here too, and the failure tells so.
    if (!written.ok() && !(file_ && file_->savedDespiteFailure())) {
        if (events_.onPostError) events_.onPostError(*this, written);
        return written;
    }

    if (state_ == State::Insert && autoInc >= 0) buffer_[autoInc] = Value::integer(key);
    const Slot slot = rows_.put(editSlot_, key, buffer_);
    const int fallback = state_ == State::Insert ? insertPos_ : pos_;
    discardEdit();
    const int index = rows_.viewIndexOf(slot);
    placeCursor(index >= 0 ? index : fallback);
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterPost); result.ok()) result = std::move(s);
    return written.ok() ? result : written;
}

Status Table::cancel() {
    if (!open_ || state_ == State::Browse) return Status::done();
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (Status s = call(events_.beforeCancel); !s.ok()) return s;
    if (state_ == State::Browse) return Status::done();
    discardEdit();
    placeCursor(pos_);
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterCancel); result.ok()) result = std::move(s);
    return result;
}

Status Table::remove() {
    if (!open_) return Status::failed("Таблица закрыта.");
    if (state_ == State::Insert) return cancel();
    if (rows_.view().empty()) return Status::failed("Нет записей для удаления.");
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (Status s = call(events_.beforeDelete); !s.ok()) return s;
    if (Status s = askToLeave(false); !s.ok()) return deleteFailed(std::move(s));
    const Slot slot = currentSlot();
    if (!open_ || slot == kNoSlot) return deleteFailed(Status::refused());
    Status written;
    if (file_) written = file_->deleteRow(rows_.store().key(slot));
    if (!written.ok() && !file_->savedDespiteFailure()) return deleteFailed(std::move(written));
    const int index = rows_.erase(slot);
    discardEdit();
    placeCursor(index >= 0 ? index : pos_);
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterDelete); result.ok()) result = std::move(s);
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return written.ok() ? result : written;
}

Status Table::deleteFailed(Status failure) {
    if (events_.onDeleteError) events_.onDeleteError(*this, failure);
    return failure;
}

Status Table::removeWhere(const Filter& condition) {
    if (!open_) return Status::failed("Таблица закрыта.");
    RowSet::Conditions compiled;
    if (Status s = rows_.compile(condition, compiled); !s.ok()) return s;
    return removeWhere([&](const RowRef& row) { return rows_.meets(row.slot_, compiled); });
}

Status Table::removeWhere(const std::function<bool(const RowRef&)>& condition) {
    if (!open_) return Status::failed("Таблица закрыта.");
    if (Status s = settle(); !s.ok()) return s;
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    std::vector<bool> doomed(rows_.store().slotLimit(), false);
    std::vector<std::int64_t> keys;
    for (Slot slot : rows_.ordered())
        if (condition(RowRef(this, slot))) {
            doomed[slot] = true;
            keys.push_back(rows_.store().key(slot));
        }
    if (keys.empty()) return Status::done();
    Status written;
    if (file_) written = file_->deleteRows(keys);
    if (!written.ok() && !file_->savedDespiteFailure()) return written;
    const Slot current = currentSlot();
    const Slot previous = current != kNoSlot && doomed[current] ? kNoSlot : current;
    rows_.eraseAll(doomed);
    Status result;
    if (previous == kNoSlot && current != kNoSlot) {
        // The current row went: the cursor stays at its place in the view.
        placeCursor(pos_);
        notify(TableObserver::Change::Reset);
        result = notifyDetails();
        if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    } else {
        result = finishViewChange(previous);
    }
    return written.ok() ? result : written;
}

// ---- reading again ---------------------------------------------------------------

// The rows read again from the file, the current record kept where it is
// still there. A file that cannot be read again closes the table rather
// than show rows that are not on disk.
Status Table::reloadRows() {
    const std::int64_t currentKey = currentSlot() == kNoSlot ? -1 : rows_.store().key(currentSlot());
    discardEdit();
    std::vector<Misfit> misfits;  // none: opening put them right in the file
    if (const FileError error = loadRows(*file_, schema_, rows_.store(), false, fileColumn_, misfits);
        error.failed()) {
        close();
        return Status::failed(error.text());
    }
    rows_.arrange();
    const Slot kept = rows_.slotOfKey(currentKey);
    const int index = kept == kNoSlot ? -1 : rows_.viewIndexOf(kept);
    placeCursor(index < 0 ? 0 : index);
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
}

}  // namespace ambrel::dataset
