// The cursor: its moves over the view, and the events and state around them.
#include "table.h"

#include <algorithm>

namespace ambrel::dataset {

// ---- events and state -------------------------------------------------------

Status Table::askToLeave(bool newRecord) {
    if (Status s = call(events_.beforeScroll); !s.ok() || !events_.beforeLeave) return s;
    try {
        return events_.beforeLeave(*this, newRecord);
    } catch (const std::exception& e) {
        return Status::failed(exceptionText(e));
    }
}

Status Table::call(const Hook& hook) {
    if (!hook) return Status::done();
    try {
        return hook(*this);
    } catch (const std::exception& e) {
        return Status::failed(exceptionText(e));
    }
}

void Table::notify(TableObserver::Change change, int column) { observers_.notify(*this, change, column); }

Status Table::flushInput() { return observers_.flushInput(*this); }

// Brings this table and its details to browse: typed text is taken in, a
// changed record posted, an untouched one cancelled.
Status Table::settle() {
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (state_ == State::Browse) return Status::done();
    if (Status s = flushInput(); !s.ok()) return s;
    return modified_ ? post() : cancel();
}

// Settles the record the cursor is about to leave. A row that its post
// takes out of the view's filter stays shown, and current, until the
// cursor stands elsewhere: leaving it is judged on that record whatever the
// filter, and a user refused stays on it. So do the details' rows, which
// the judgement may read.
Status Table::settleToLeave() {
    keepCurrent();
    return settle();
}

void Table::keepCurrent() {
    for (Table* detail : details_) detail->keepCurrent();
    if (state_ != State::Insert) rows_.keep(currentSlot());
}

// The row kept while it was being left goes by the view's rules: true when
// that takes it out of the view. The cursor keeps its record, or, on the
// row that went, takes the place as after a post.
bool Table::dropKept() {
    const int index = rows_.release();
    if (index < 0) return false;
    placeCursor(index < pos_ ? pos_ - 1 : pos_);
    return true;
}

void Table::discardEdit() {
    state_ = State::Browse;
    buffer_.clear();
    editSlot_ = kNoSlot;
    modified_ = false;
}

void Table::setReadOnly(bool readOnly) {
    if (readOnly && state_ != State::Browse) (void)cancel();
    readOnly_ = readOnly;
    notify(TableObserver::Change::Reset);
}

// ---- moving -------------------------------------------------------------------

void Table::placeCursor(int position) {
    if (rows_.view().empty()) {
        pos_ = -1;
        bof_ = eof_ = true;
        return;
    }
    pos_ = std::clamp(position, 0, int(rows_.view().size()) - 1);
    bof_ = eof_ = false;
}

Status Table::finishMove(Slot previous) {
    const bool rowLeft = currentSlot() != rows_.kept() && dropKept();
    notify(rowLeft ? TableObserver::Change::Reset : TableObserver::Change::Moved);
    Status result;
    if (currentSlot() != previous) result = notifyDetails();
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
}

Status Table::first() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settleToLeave(); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    placeCursor(0);
    bof_ = true;
    return finishMove(previous);
}

Status Table::last() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settleToLeave(); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    placeCursor(int(rows_.view().size()) - 1);
    eof_ = true;
    return finishMove(previous);
}

Status Table::next() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settleToLeave(); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    if (pos_ + 1 < int(rows_.view().size())) {
        placeCursor(pos_ + 1);
    } else {
        eof_ = true;
    }
    return finishMove(previous);
}

Status Table::prior() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settleToLeave(); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    if (pos_ > 0) {
        placeCursor(pos_ - 1);
    } else {
        bof_ = true;
    }
    return finishMove(previous);
}

Status Table::moveTo(int position) {
    if (!open_) return Status::failed("Таблица закрыта.");
    if (position < 0 || position >= int(rows_.view().size())) return Status::failed("Нет записи с таким номером.");
    return moveToSlot(rows_.view()[position], position, state_ == State::Insert);
}

// Moves to a row by identity, after the pending edit has been settled (which
// may move rows); a row no longer shown leaves the cursor at fallback.
// leavingNew: the record being left was a new one when the move began.
Status Table::moveToSlot(Slot slot, int fallback, bool leavingNew) {
    if (Status s = settleToLeave(); !s.ok()) return s;
    int index = rows_.viewIndexOf(slot);
    if (index < 0) index = fallback;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    placeCursor(index);
    return finishMove(previous);
}

Status Table::moveToShown(int row) {
    if (!open_) return Status::failed("Таблица закрыта.");
    if (state_ == State::Insert) {
        if (row == insertPos_) return Status::done();
        if (row > insertPos_) --row;
    } else if (row == pos_ && state_ == State::Edit) {
        return Status::done();
    }
    if (row < 0 || row >= int(rows_.view().size())) return Status::failed("Нет записи с таким номером.");
    return moveToSlot(rows_.view()[row], row, state_ == State::Insert);
}

RowRef Table::shownRow(int row) const {
    if (state_ == State::Insert) {
        if (row == insertPos_) return RowRef(this, kNoSlot);
        if (row > insertPos_) --row;
    } else if (state_ == State::Edit && row == pos_) {
        return RowRef(this, kNoSlot);
    }
    if (row < 0 || row >= int(rows_.view().size())) return {};
    return RowRef(this, rows_.view()[row]);
}

Bookmark Table::bookmark() const {
    const Slot slot = state_ == State::Insert ? kNoSlot : currentSlot();
    return slot == kNoSlot ? Bookmark{} : Bookmark{slot, rows_.store().key(slot)};
}

bool Table::bookmarkValid(const Bookmark& b) const {
    return open_ && b.valid() && rows_.store().alive(b.slot) && rows_.store().key(b.slot) == b.key && rows_.viewIndexOf(b.slot) >= 0;
}

Status Table::gotoBookmark(const Bookmark& b) {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settleToLeave(); !s.ok()) return s;
    if (!bookmarkValid(b)) return Status::failed("Запись не найдена.");
    return moveToSlot(b.slot, pos_, leavingNew);
}

Located Table::locate(const Filter& condition) {
    RowSet::Conditions compiled;
    if (!open_) return {Status::failed("Таблица закрыта.")};
    if (Status s = rows_.compile(condition, compiled); !s.ok()) return {std::move(s)};
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settleToLeave(); !s.ok()) return {std::move(s)};
    const std::span<const Slot> rows = rows_.candidates(compiled, Scope::View);
    const auto found = std::find_if(rows.begin(), rows.end(), [&](Slot slot) { return rows_.meets(slot, compiled); });
    if (found == rows.end()) return {};
    const int index = int(&*found - rows_.view().data());
    if (Status s = askToLeave(leavingNew); !s.ok()) return {std::move(s)};
    const Slot previous = currentSlot();
    placeCursor(index);
    return {finishMove(previous), true};
}

void Table::forEach(const Filter& condition, Scope scope, const std::function<void(const RowRef&)>& visit) const {
    RowSet::Conditions compiled;
    if (!open_ || !rows_.compile(condition, compiled).ok()) return;
    for (Slot slot : rows_.candidates(compiled, scope))
        if (rows_.meets(slot, compiled)) visit(RowRef(this, slot));
}

int Table::count(const Filter& condition, Scope scope) const {
    int n = 0;
    forEach(condition, scope, [&](const RowRef&) { ++n; });
    return n;
}

RowRef Table::lookup(const Filter& condition, Scope scope) const {
    RowSet::Conditions compiled;
    if (!open_ || !rows_.compile(condition, compiled).ok()) return {};
    for (Slot slot : rows_.candidates(compiled, scope))
        if (rows_.meets(slot, compiled)) return RowRef(this, slot);
    return {};
}

}  // namespace ambrel::dataset
