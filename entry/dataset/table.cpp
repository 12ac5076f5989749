#include "table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <strings.h>

#include "codec/cp1251.h"
#include "collation.h"
#include "number_format.h"
#include "plain_text.h"
#include "sort_keys.h"
#include "table_file.h"

namespace ambrel::dataset {
namespace fs = std::filesystem;
namespace {

std::string inQuotes(std::string_view cp1251) { return "«" + codec::toUtf8(cp1251) + "»"; }

std::string caption(const ColumnDef& c) { return "«" + (c.label.empty() ? c.name : c.label) + "»"; }

bool parseInteger(std::string_view text, std::int64_t& out) {
    text = trimBlanks(text);
    if (text.empty()) return false;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = negative ? -v : v;
    return true;
}

bool parseReal(std::string_view text, double& out) {
    std::string s(trimBlanks(text));
    if (s.empty()) return false;
    std::replace(s.begin(), s.end(), ',', '.');
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

std::optional<DateTime> parseDateTimeText(std::string_view text) {
    text = trimBlanks(text);
    const auto space = text.find(' ');
    const auto day = parseDateText(text.substr(0, space));
    if (!day) return std::nullopt;
    if (space == std::string_view::npos) return atMidnight(*day);
    const auto clock = trimBlanks(text.substr(space + 1));
    int h = 0, m = 0, s = 0;
    char tail = 0;
    const std::string c(clock);
    const int n = std::sscanf(c.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
    if (n < 2 || n > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return makeDateTime(*day, h, m, s);
}

bool hasDigit(std::string_view s) { return s.find_first_of("0123456789") != std::string_view::npos; }

}  // namespace

// ---- RowRef -------------------------------------------------------------

Value RowRef::value(int column) const { return table_->valueAt(slot_, column); }

Value RowRef::value(std::string_view column) const { return value(table_->columnIndex(column)); }

std::string RowRef::text(int column, TextForm form) const {
    return table_->hasColumn(column) ? table_->format(column, value(column), form) : std::string();
}

std::string RowRef::text(std::string_view column, TextForm form) const { return text(table_->columnIndex(column), form); }

std::int64_t RowRef::key() const {
    const Slot slot = slot_ == kNoSlot ? table_->editSlot_ : slot_;
    return slot == kNoSlot ? 0 : table_->store_.key(slot);
}

// ---- construction and columns -------------------------------------------

Table::Table(Schema schema)
    : schema_(std::move(schema)),
      store_(schema_),
      setTextRules_(schema_.columns.size()),
      calculations_(schema_.columns.size()) {}

Table::~Table() {
    events_ = {};
    observers_.clear();
    close();
    clearMaster();
    for (Table* detail : std::vector<Table*>(details_)) detail->clearMaster();
}

void Table::setSetTextRule(std::string_view column, SetTextRule rule) {
    if (const int i = columnIndex(column); i >= 0) setTextRules_[i] = std::move(rule);
}

void Table::setCalculation(std::string_view column, Calculation calculation) {
    if (const int i = columnIndex(column); i >= 0) calculations_[i] = std::move(calculation);
}

// ---- values ---------------------------------------------------------------

Value Table::valueAt(Slot slot, int column) const {
    if (!hasColumn(column)) return {};
    if (schema_.columns[column].calculated) {
        if (!calculations_[column] || (slot == kNoSlot && buffer_.empty())) return {};
        return calculations_[column](RowRef(this, slot));
    }
    if (slot == kNoSlot) return buffer_.empty() ? Value() : buffer_[column];
    return store_.get(slot, column);
}

RowRef Table::current() const {
    if (!open_) return {};
    if (state_ != State::Browse) return RowRef(this, kNoSlot);
    const Slot slot = currentSlot();
    return slot == kNoSlot ? RowRef() : RowRef(this, slot);
}

Value Table::value(int column) const {
    const RowRef row = current();
    return row ? row.value(column) : Value();
}

Value Table::value(std::string_view column) const { return value(columnIndex(column)); }

std::string Table::text(int column, TextForm form) const {
    const RowRef row = current();
    return row ? row.text(column, form) : std::string();
}

std::string Table::text(std::string_view column, TextForm form) const { return text(columnIndex(column), form); }

std::string Table::format(int column, const Value& v, TextForm form) const {
    const ColumnDef& c = schema_.columns[column];
    switch (v.kind()) {
        case Value::Kind::Null: return {};
        case Value::Kind::Text: return v.asText();
        case Value::Kind::Date: return dateText(v.asDate());
        case Value::Kind::DateTime: return dateTimeText(v.asDateTime());
        default: break;
    }
    const double number = v.kind() == Value::Kind::Real ? v.asReal() : double(v.asInteger());
    const std::string& pattern = form == TextForm::Display ? c.displayFormat
                                 : form == TextForm::Edit  ? c.editFormat
                                                           : std::string();
    if (!pattern.empty()) return formatNumber(number, pattern);
    return v.kind() == Value::Kind::Real ? plainNumber(number) : std::to_string(v.asInteger());
}

Status Table::convert(int column, const Value& value, Value& out) const {
    out = Value();
    if (!hasColumn(column)) return Status::failed("Нет такого поля.");
    return convertValue(column, value, out, true);
}

Status Table::convertValue(int column, const Value& v, Value& out, bool checkBounds) const {
    const ColumnDef& c = schema_.columns[column];
    out = Value();
    if (v.isNull()) return Status::done();
    const auto notA = [&](const char* what) {
        return Status::failed((v.kind() == Value::Kind::Text ? inQuotes(v.asText()) : std::string("Значение")) + " не является " +
                              what + " (поле " + caption(c) + ").");
    };
    const auto bounded = [&](double number) {
        if (checkBounds && c.bounds && (number < c.bounds->min || number > c.bounds->max))
            return Status::failed("Значение " + plainNumber(number) + " вне допустимых пределов поля " + caption(c) +
                                  ": от " + plainNumber(c.bounds->min) + " до " + plainNumber(c.bounds->max) + ".");
        return Status::done();
    };
    switch (c.type) {
        case ColumnType::Text: {
            std::string s = v.kind() == Value::Kind::Text ? v.asText() : format(column, v, TextForm::Plain);
            if (s.size() > std::size_t(c.width)) s.resize(std::size_t(c.width));
            if (!schema_.keepTrailingBlanks)
                while (!s.empty() && s.back() == ' ') s.pop_back();
            if (!s.empty()) out = Value::text(s);
            return Status::done();
        }
        case ColumnType::Int16:
        case ColumnType::Int32:
        case ColumnType::AutoInc: {
            std::int64_t n = 0;
            if (v.kind() == Value::Kind::Integer) n = v.asInteger();
            else if (v.kind() == Value::Kind::Real && std::nearbyint(v.asReal()) == v.asReal() &&
                     std::fabs(v.asReal()) < 9e18)
                n = std::int64_t(v.asReal());
            else if (v.kind() == Value::Kind::Text) {
                if (trimBlanks(v.asText()).empty()) return Status::done();
                if (!parseInteger(v.asText(), n)) return notA("целым числом");
            } else
                return notA("целым числом");
            const std::int64_t limit = c.type == ColumnType::Int16 ? 32767 : std::numeric_limits<std::int32_t>::max();
            if (n > limit || n < -limit - 1)
                return Status::failed("Значение " + std::to_string(n) + " слишком велико для поля " + caption(c) + ".");
            if (Status s = bounded(double(n)); !s.ok()) return s;
            out = Value::integer(n);
            return Status::done();
        }
        case ColumnType::Float: {
            double d = 0;
            if (v.kind() == Value::Kind::Real) d = v.asReal();
            else if (v.kind() == Value::Kind::Integer) d = double(v.asInteger());
            else if (v.kind() == Value::Kind::Text) {
                if (trimBlanks(v.asText()).empty()) return Status::done();
                if (!parseReal(v.asText(), d)) return notA("числом");
            } else
                return notA("числом");
            if (Status s = bounded(d); !s.ok()) return s;
            out = Value::real(d);
            return Status::done();
        }
        case ColumnType::Date: {
            if (v.kind() == Value::Kind::Date) out = v;
            else if (v.kind() == Value::Kind::DateTime) out = Value::date(v.asDateTime().date());
            else if (v.kind() == Value::Kind::Text) {
                if (!hasDigit(v.asText())) return Status::done();  // a blank entry mask
                const auto d = parseDateText(v.asText());
                if (!d) return notA("датой");
                out = Value::date(*d);
            } else
                return notA("датой");
            return Status::done();
        }
        case ColumnType::DateTime: {
            if (v.kind() == Value::Kind::DateTime) out = v;
            else if (v.kind() == Value::Kind::Date) out = Value::dateTime(atMidnight(v.asDate()));
            else if (v.kind() == Value::Kind::Text) {
                if (!hasDigit(v.asText())) return Status::done();
                const auto d = parseDateTimeText(v.asText());
                if (!d) return notA("датой и временем");
                out = Value::dateTime(*d);
            } else
                return notA("датой и временем");
            return Status::done();
        }
    }
    return Status::done();
}

Status Table::setValue(int column, const Value& value) {
    if (!hasColumn(column)) return Status::failed("Нет такого поля.");
    if (!open_ || state_ == State::Browse)
        return Status::failed("Таблица не в режиме правки: поле " + caption(schema_.columns[column]) + " не изменено.");
    const ColumnDef& c = schema_.columns[column];
    if (c.calculated || c.type == ColumnType::AutoInc)
        return Status::failed("Поле " + caption(c) + " нельзя изменить.");
    Value stored;
    if (Status s = convert(column, value, stored); !s.ok()) return s;
    buffer_[column] = std::move(stored);
    modified_ = true;
    notify(TableObserver::Change::Field, column);
    return Status::done();
}

Status Table::setValue(std::string_view column, const Value& value) { return setValue(columnIndex(column), value); }

Status Table::assignText(int column, std::string_view text) { return setValue(column, Value::text(text)); }

Status Table::setText(int column, std::string_view text) {
    if (!hasColumn(column)) return Status::failed("Нет такого поля.");
    if (setTextRules_[column]) {
        try {
            return setTextRules_[column](*this, column, text);
        } catch (const std::exception& e) {
            return Status::failed(exceptionText(e));
        }
    }
    return assignText(column, text);
}

Status Table::setText(std::string_view column, std::string_view text) { return setText(columnIndex(column), text); }

// ---- ordering and views ---------------------------------------------------

int Table::compareColumn(Slot a, Slot b, int column) const {
    const bool na = store_.isNull(a, column), nb = store_.isNull(b, column);
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    switch (schema_.columns[column].type) {
        case ColumnType::Text: return compareText(store_.textView(a, column), store_.textView(b, column));
        case ColumnType::Float: {
            const double x = store_.realAt(a, column), y = store_.realAt(b, column);
            return x < y ? -1 : x > y;
        }
        default: {
            const std::int64_t x = store_.integerAt(a, column), y = store_.integerAt(b, column);
            return x < y ? -1 : x > y;
        }
    }
}

int Table::compareToValue(Slot slot, int column, const Value& v) const {
    const bool na = store_.isNull(slot, column);
    if (na || v.isNull()) return na == v.isNull() ? 0 : na ? -1 : 1;
    switch (schema_.columns[column].type) {
        case ColumnType::Text: return compareText(store_.textView(slot, column), v.asText());
        case ColumnType::Float: {
            const double x = store_.realAt(slot, column), y = v.asReal();
            return x < y ? -1 : x > y;
        }
        default: {
            const std::int64_t x = store_.integerAt(slot, column);
            const std::int64_t y = v.kind() == Value::Kind::Date       ? v.asDate().days
                                   : v.kind() == Value::Kind::DateTime ? v.asDateTime().ms
                                                                       : v.asInteger();
            return x < y ? -1 : x > y;
        }
    }
}

bool Table::before(Slot a, Slot b) const {
    for (int column : order_)
        if (const int c = compareColumn(a, b, column); c != 0) return c < 0;
    return store_.key(a) < store_.key(b);
}

void Table::sortAll() {
    ordered_.clear();
    ordered_.reserve(store_.count());
    for (Slot s = 0; s < store_.slotLimit(); ++s)
        if (store_.alive(s)) ordered_.push_back(s);
    byKey_ = ordered_;
    const auto byKey = [this](Slot a, Slot b) { return store_.key(a) < store_.key(b); };
    if (!std::is_sorted(byKey_.begin(), byKey_.end(), byKey)) std::sort(byKey_.begin(), byKey_.end(), byKey);
    // Rows are mostly entered in their order (a document's months one after
    // another), so a file is often read in it already.
    const auto byOrder = [this](Slot a, Slot b) { return before(a, b); };
    if (!std::is_sorted(ordered_.begin(), ordered_.end(), byOrder) && !sortByKeys(store_, schema_, order_, ordered_))
        std::sort(ordered_.begin(), ordered_.end(), byOrder);
}

std::vector<Slot>::const_iterator Table::keyPlace(std::int64_t key) const {
    return std::lower_bound(byKey_.begin(), byKey_.end(), key, [this](Slot s, std::int64_t k) { return store_.key(s) < k; });
}

Slot Table::slotOfKey(std::int64_t key) const {
    const auto at = keyPlace(key);
    return at != byKey_.end() && store_.key(*at) == key ? *at : kNoSlot;
}

bool Table::meets(Slot slot, const std::vector<Compiled>& conditions) const {
    const auto holds = [](Op op, int cmp) {
        switch (op) {
            case Op::Equal: return cmp == 0;
            case Op::Less: return cmp < 0;
            case Op::LessOrEqual: return cmp <= 0;
            case Op::Greater: return cmp > 0;
            default: return cmp >= 0;
        }
    };
    for (const Compiled& c : conditions) {
        const bool null = store_.isNull(slot, c.column);
        if (c.op == Op::IsNull || c.op == Op::NotNull) {
            if (null != (c.op == Op::IsNull)) return false;
            continue;
        }
        if (null || c.operand.isNull()) return false;
        if (schema_.columns[c.column].type != ColumnType::Text) {
            if (!holds(c.op, compareToValue(slot, c.column, c.operand))) return false;
            continue;
        }
        // Upper-cased copies only for a condition that ignores case: the
        // others compare the stored bytes in place.
        std::string upperHave, upperWant;
        std::string_view have = store_.textView(slot, c.column);
        std::string_view want = c.operand.asText();
        if (c.caseInsensitive) {
            upperHave = codec::toUpper(have);
            upperWant = codec::toUpper(want);
            have = upperHave;
            want = upperWant;
        }
        if (c.op == Op::StartsWith) {
            if (!have.starts_with(want)) return false;
        } else if (!holds(c.op, c.op == Op::Equal ? have.compare(want) : compareText(have, want))) {
            return false;
        }
    }
    return true;
}

bool Table::passes(Slot slot) const {
    if (master_ && (linkValue_.isNull() || compareToValue(slot, linkColumn_, linkValue_) != 0)) return false;
    return !filtered_ || meets(slot, compiled_);
}

void Table::rebuildView() {
    view_.clear();
    if (master_ && linkValue_.isNull()) return;
    auto from = ordered_.begin(), to = ordered_.end();
    if (master_ && !order_.empty() && order_.front() == linkColumn_) {
        from = std::lower_bound(ordered_.begin(), ordered_.end(), 0,
                                [this](Slot s, int) { return compareToValue(s, linkColumn_, linkValue_) < 0; });
        to = std::upper_bound(from, ordered_.end(), 0,
                              [this](int, Slot s) { return compareToValue(s, linkColumn_, linkValue_) > 0; });
    }
    for (auto it = from; it != to; ++it)
        if (passes(*it)) view_.push_back(*it);
}

int Table::viewIndexOf(Slot slot) const {
    const auto it = std::lower_bound(view_.begin(), view_.end(), slot, [this](Slot a, Slot b) { return before(a, b); });
    return it != view_.end() && *it == slot ? int(it - view_.begin()) : -1;
}

void Table::placeCursor(int position) {
    if (view_.empty()) {
        pos_ = -1;
        bof_ = eof_ = true;
        return;
    }
    pos_ = std::clamp(position, 0, int(view_.size()) - 1);
    bof_ = eof_ = false;
}

Status Table::compile(const Filter& filter, std::vector<Compiled>& out) const {
    out.clear();
    for (const Condition& c : filter.conditions) {
        const int column = columnIndex(c.column);
        if (column < 0 || schema_.columns[column].calculated)
            return Status::failed("Условие отбора по неизвестному полю " + c.column + ".");
        Value operand = c.operand;
        if (c.op != Op::IsNull && c.op != Op::NotNull) {
            if (c.op == Op::StartsWith || schema_.columns[column].type == ColumnType::Text) {
                if (schema_.columns[column].type != ColumnType::Text || c.operand.kind() != Value::Kind::Text)
                    return Status::failed("Условие отбора по полю " + c.column + " требует текст.");
            } else if (Status s = convertValue(column, c.operand, operand, false); !s.ok()) {
                return s;
            }
        }
        out.push_back({column, c.op, std::move(operand), c.caseInsensitive});
    }
    return Status::done();
}

Status Table::setFilter(const Filter& filter) {
    std::vector<Compiled> compiled;
    if (Status s = compile(filter, compiled); !s.ok()) return s;
    if (open_ && filtered_)
        if (Status s = settle(); !s.ok()) return s;
    filter_ = filter;
    compiled_ = std::move(compiled);
    if (!open_ || !filtered_) return Status::done();
    const Slot previous = currentSlot();
    rebuildView();
    return finishViewChange(previous);
}

Status Table::setFiltered(bool on) {
    if (on == filtered_) return Status::done();
    if (open_)
        if (Status s = settle(); !s.ok()) return s;
    filtered_ = on;
    if (!open_) return Status::done();
    const Slot previous = currentSlot();
    rebuildView();
    return finishViewChange(previous);
}

Status Table::setOrder(const std::vector<std::string>& columns) {
    std::vector<int> order;
    for (const auto& name : columns) {
        const int column = columnIndex(name);
        if (column < 0 || schema_.columns[column].calculated)
            return Status::failed("Порядок по неизвестному полю " + name + ".");
        order.push_back(column);
    }
    if (open_)
        if (Status s = settle(); !s.ok()) return s;
    order_ = std::move(order);
    if (!open_) return Status::done();
    const Slot previous = currentSlot();
    sortAll();
    rebuildView();
    return finishViewChange(previous);
}

std::vector<std::string> Table::order() const {
    std::vector<std::string> names;
    for (int column : order_) names.push_back(schema_.columns[column].name);
    return names;
}

// Keeps the current record where it is still shown; otherwise the cursor
// stays at its place in the view.
Status Table::finishViewChange(Slot previous) {
    const int index = previous == kNoSlot ? -1 : viewIndexOf(previous);
    placeCursor(index >= 0 ? index : pos_ < 0 ? 0 : pos_);
    notify(TableObserver::Change::Reset);
    if (currentSlot() == previous) return Status::done();
    Status result = notifyDetails();
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
}

// ---- master and details -----------------------------------------------------

Status Table::setMaster(Table& master, std::string_view masterColumn, std::string_view linkColumn) {
    const int m = master.columnIndex(masterColumn), l = columnIndex(linkColumn);
    if (m < 0 || l < 0 || &master == this) return Status::failed("Неверная связь таблиц.");
    clearMaster();
    master_ = &master;
    masterColumn_ = m;
    linkColumn_ = l;
    master.details_.push_back(this);
    linkValue_ = Value();
    return followMaster();
}

void Table::clearMaster() {
    if (!master_) return;
    auto& siblings = master_->details_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    master_ = nullptr;
    linkValue_ = Value();
    if (!open_) return;
    const Slot previous = currentSlot();
    rebuildView();
    (void)finishViewChange(previous);
}

Value Table::masterKey() const {
    if (!master_ || !master_->open_ || master_->state_ == State::Insert) return {};
    const Slot slot = master_->currentSlot();
    if (slot == kNoSlot) return {};
    Value key;
    if (!convertValue(linkColumn_, master_->store_.get(slot, masterColumn_), key, false).ok()) return {};
    return key;
}

Status Table::followMaster() {
    if (!open_) return Status::done();
    Value key = masterKey();
    if (state_ != State::Browse) {
        if (key == linkValue_) return Status::done();
        if (Status s = settle(); !s.ok()) discardEdit();
    }
    linkValue_ = std::move(key);
    rebuildView();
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
        if (detail->masterKey() == detail->linkValue_ && detail->open_) continue;
        if (Status s = detail->followMaster(); result.ok()) result = std::move(s);
    }
    return result;
}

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

void Table::notify(TableObserver::Change change, int column) {
    if (disabled_ > 0) return;
    for (TableObserver* o : std::vector<TableObserver*>(observers_)) o->tableChanged(*this, change, column);
}

Status Table::flushInput() {
    if (disabled_ > 0) return Status::done();
    for (TableObserver* o : std::vector<TableObserver*>(observers_))
        if (Status s = o->flushInput(*this); !s.ok()) return s;
    return Status::done();
}

// Brings this table and its details to browse: typed text is taken in, a
// changed record posted, an untouched one cancelled.
Status Table::settle() {
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (state_ == State::Browse) return Status::done();
    if (Status s = flushInput(); !s.ok()) return s;
    return modified_ ? post() : cancel();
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

Status Table::finishMove(Slot previous) {
    notify(TableObserver::Change::Moved);
    Status result;
    if (currentSlot() != previous) result = notifyDetails();
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
}

Status Table::first() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settle(); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    placeCursor(0);
    bof_ = true;
    return finishMove(previous);
}

Status Table::last() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settle(); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    placeCursor(int(view_.size()) - 1);
    eof_ = true;
    return finishMove(previous);
}

Status Table::next() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settle(); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    const Slot previous = currentSlot();
    if (pos_ + 1 < int(view_.size())) {
        placeCursor(pos_ + 1);
    } else {
        eof_ = true;
    }
    return finishMove(previous);
}

Status Table::prior() {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settle(); !s.ok()) return s;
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
    if (position < 0 || position >= int(view_.size())) return Status::failed("Нет записи с таким номером.");
    return moveToSlot(view_[position], position, state_ == State::Insert);
}

// Moves to a row by identity, after the pending edit has been settled (which
// may move rows); a row no longer shown leaves the cursor at fallback.
// leavingNew: the record being left was a new one when the move began.
Status Table::moveToSlot(Slot slot, int fallback, bool leavingNew) {
    if (Status s = settle(); !s.ok()) return s;
    int index = viewIndexOf(slot);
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
    if (row < 0 || row >= int(view_.size())) return Status::failed("Нет записи с таким номером.");
    return moveToSlot(view_[row], row, state_ == State::Insert);
}

RowRef Table::shownRow(int row) const {
    if (state_ == State::Insert) {
        if (row == insertPos_) return RowRef(this, kNoSlot);
        if (row > insertPos_) --row;
    } else if (state_ == State::Edit && row == pos_) {
        return RowRef(this, kNoSlot);
    }
    if (row < 0 || row >= int(view_.size())) return {};
    return RowRef(this, view_[row]);
}

Bookmark Table::bookmark() const {
    const Slot slot = state_ == State::Insert ? kNoSlot : currentSlot();
    return slot == kNoSlot ? Bookmark{} : Bookmark{slot, store_.key(slot)};
}

bool Table::bookmarkValid(const Bookmark& b) const {
    return open_ && b.valid() && store_.alive(b.slot) && store_.key(b.slot) == b.key && viewIndexOf(b.slot) >= 0;
}

Status Table::gotoBookmark(const Bookmark& b) {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settle(); !s.ok()) return s;
    if (!bookmarkValid(b)) return Status::failed("Запись не найдена.");
    return moveToSlot(b.slot, pos_, leavingNew);
}

Located Table::locate(const Filter& condition) {
    std::vector<Compiled> compiled;
    if (!open_) return {Status::failed("Таблица закрыта.")};
    if (Status s = compile(condition, compiled); !s.ok()) return {std::move(s)};
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settle(); !s.ok()) return {std::move(s)};
    const std::span<const Slot> rows = candidates(compiled, Scope::View);
    const auto found = std::find_if(rows.begin(), rows.end(), [&](Slot slot) { return meets(slot, compiled); });
    if (found == rows.end()) return {};
    const int index = int(&*found - view_.data());
    if (Status s = askToLeave(leavingNew); !s.ok()) return {std::move(s)};
    const Slot previous = currentSlot();
    placeCursor(index);
    return {finishMove(previous), true};
}

// The rows that can meet the conditions, in the order: with an equality on
// the first order column (the link of rows to their documents, the surname
// of the register), only the run of rows that hold that value. Text is
// ordered by a collation that tells apart every two different texts, so the
// rows of one exact text are one run too; a comparison that ignores case
// is not narrowed.
std::span<const Slot> Table::candidates(const std::vector<Compiled>& conditions, Scope scope) const {
    const std::vector<Slot>& rows = scope == Scope::View ? view_ : ordered_;
    // The automatic number is the row's storage key: one row at most.
    for (const Compiled& c : conditions) {
        if (schema_.columns[c.column].type != ColumnType::AutoInc || c.op != Op::Equal || c.operand.isNull()) continue;
        const Slot slot = slotOfKey(c.operand.asInteger());
        if (slot == kNoSlot) return {};
        const auto at = std::lower_bound(rows.begin(), rows.end(), slot, [this](Slot a, Slot b) { return before(a, b); });
        return at != rows.end() && *at == slot ? std::span<const Slot>(at, at + 1) : std::span<const Slot>();
    }
    if (order_.empty()) return rows;
    for (const Compiled& c : conditions) {
        if (c.column != order_.front() || c.op != Op::Equal || c.operand.isNull() || c.caseInsensitive) continue;
        const auto from = std::lower_bound(rows.begin(), rows.end(), 0, [&](Slot s, int) {
            return compareToValue(s, c.column, c.operand) < 0;
        });
        const auto to = std::upper_bound(from, rows.end(), 0, [&](int, Slot s) {
            return compareToValue(s, c.column, c.operand) > 0;
        });
        return {from, to};
    }
    return rows;
}

void Table::forEach(const Filter& condition, Scope scope, const std::function<void(const RowRef&)>& visit) const {
    std::vector<Compiled> compiled;
    if (!open_ || !compile(condition, compiled).ok()) return;
    for (Slot slot : candidates(compiled, scope))
        if (meets(slot, compiled)) visit(RowRef(this, slot));
}

int Table::count(const Filter& condition, Scope scope) const {
    int n = 0;
    forEach(condition, scope, [&](const RowRef&) { ++n; });
    return n;
}

RowRef Table::lookup(const Filter& condition, Scope scope) const {
    std::vector<Compiled> compiled;
    if (!open_ || !compile(condition, compiled).ok()) return {};
    for (Slot slot : candidates(compiled, scope))
        if (meets(slot, compiled)) return RowRef(this, slot);
    return {};
}

// ---- records --------------------------------------------------------------------

Status Table::insert() { return beginInsert(false); }
Status Table::append() { return beginInsert(true); }

Status Table::beginInsert(bool append) {
    if (!open_) return Status::failed("Таблица закрыта.");
    const bool leavingNew = state_ == State::Insert;
    if (Status s = settle(); !s.ok()) return s;
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    if (Status s = call(events_.beforeInsert); !s.ok()) return s;
    if (Status s = askToLeave(leavingNew); !s.ok()) return s;
    if (!open_ || state_ != State::Browse) return Status::refused();
    buffer_.assign(schema_.columns.size(), Value());
    for (int c = 0; c < columnCount(); ++c)
        if (!schema_.columns[c].defaultValue.isNull())
            (void)convertValue(c, schema_.columns[c].defaultValue, buffer_[c], false);
    if (master_) buffer_[linkColumn_] = linkValue_;
    insertPos_ = append || pos_ < 0 ? int(view_.size()) : pos_;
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
    if (view_.empty()) return insert();
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (Status s = call(events_.beforeEdit); !s.ok()) return s;
    const Slot slot = currentSlot();
    if (!open_ || state_ != State::Browse || slot == kNoSlot) return Status::refused();
    buffer_.resize(schema_.columns.size());
    for (int c = 0; c < columnCount(); ++c) buffer_[c] = schema_.columns[c].calculated ? Value() : store_.get(slot, c);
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

void Table::storeRecord(Slot slot, const std::vector<Value>& record) {
    for (int c = 0; c < columnCount(); ++c)
        if (!schema_.columns[c].calculated) store_.set(slot, c, record[c]);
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
        written = file_->updateRow(store_.key(editSlot_), fileValues(buffer_));
    }
    // A write reported failed that reached the file all the same is posted
    // here too, and the failure tells so.
    if (!written.ok() && !(file_ && file_->savedDespiteFailure())) {
        if (events_.onPostError) events_.onPostError(*this, written);
        return written;
    }

    Slot slot = editSlot_;
    int fallback = pos_;
    const auto byOrder = [this](Slot a, Slot b) { return before(a, b); };
    // A row whose order columns kept their values keeps its place.
    const bool moves = state_ == State::Insert || std::any_of(order_.begin(), order_.end(), [&](int c) {
                           return compareToValue(slot, c, buffer_[c]) != 0;
                       });
    if (state_ == State::Insert) {
        if (autoInc >= 0) buffer_[autoInc] = Value::integer(key);
        slot = store_.add(key);
        byKey_.insert(keyPlace(key), slot);
        fallback = insertPos_;
    } else if (moves) {
        const auto at = std::lower_bound(ordered_.begin(), ordered_.end(), slot, byOrder);
        if (at != ordered_.end() && *at == slot) ordered_.erase(at);
    }
    const int shownBefore = state_ == State::Insert ? -1 : viewIndexOf(slot);
    if (shownBefore >= 0 && moves) view_.erase(view_.begin() + shownBefore);
    storeRecord(slot, buffer_);
    if (moves) ordered_.insert(std::lower_bound(ordered_.begin(), ordered_.end(), slot, byOrder), slot);
    const bool shown = passes(slot);
    if (shownBefore >= 0 && !moves && !shown) view_.erase(view_.begin() + shownBefore);
    if (shown && (moves || shownBefore < 0)) view_.insert(std::lower_bound(view_.begin(), view_.end(), slot, byOrder), slot);
    discardEdit();
    const int index = viewIndexOf(slot);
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
    if (view_.empty()) return Status::failed("Нет записей для удаления.");
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    for (Table* detail : std::vector<Table*>(details_))
        if (Status s = detail->settle(); !s.ok()) return s;
    if (Status s = call(events_.beforeDelete); !s.ok()) return s;
    if (Status s = askToLeave(false); !s.ok()) return deleteFailed(std::move(s));
    const Slot slot = currentSlot();
    if (!open_ || slot == kNoSlot) return deleteFailed(Status::refused());
    Status written;
    if (file_) written = file_->deleteRow(store_.key(slot));
    if (!written.ok() && !file_->savedDespiteFailure()) return deleteFailed(std::move(written));
    const auto at = std::lower_bound(ordered_.begin(), ordered_.end(), slot, [this](Slot a, Slot b) { return before(a, b); });
    if (at != ordered_.end() && *at == slot) ordered_.erase(at);
    const int index = viewIndexOf(slot);
    if (index >= 0) view_.erase(view_.begin() + index);
    if (const auto keyed = keyPlace(store_.key(slot)); keyed != byKey_.end() && *keyed == slot) byKey_.erase(keyed);
    store_.remove(slot);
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
    std::vector<Compiled> compiled;
    if (Status s = compile(condition, compiled); !s.ok()) return s;
    return removeWhere([&](const RowRef& row) { return meets(row.slot_, compiled); });
}

Status Table::removeWhere(const std::function<bool(const RowRef&)>& condition) {
    if (!open_) return Status::failed("Таблица закрыта.");
    if (Status s = settle(); !s.ok()) return s;
    if (readOnly_) return Status::failed("Таблица открыта только для чтения.");
    std::vector<bool> doomed(store_.slotLimit(), false);
    std::vector<std::int64_t> keys;
    for (Slot slot : ordered_)
        if (condition(RowRef(this, slot))) {
            doomed[slot] = true;
            keys.push_back(store_.key(slot));
        }
    if (keys.empty()) return Status::done();
    Status written;
    if (file_) written = file_->deleteRows(keys);
    if (!written.ok() && !file_->savedDespiteFailure()) return written;
    const Slot current = currentSlot();
    const Slot previous = current != kNoSlot && doomed[current] ? kNoSlot : current;
    const auto gone = [&](Slot slot) { return doomed[slot]; };
    std::erase_if(ordered_, gone);
    std::erase_if(view_, gone);
    std::erase_if(byKey_, gone);
    for (Slot slot = 0; slot < Slot(doomed.size()); ++slot)
        if (doomed[slot]) store_.remove(slot);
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
    const std::int64_t currentKey = currentSlot() == kNoSlot ? -1 : store_.key(currentSlot());
    discardEdit();
    std::vector<Misfit> misfits;  // none: opening put them right in the file
    if (const FileError error = loadFrom(*file_, false, misfits); error.failed()) {
        close();
        return Status::failed(error.text());
    }
    sortAll();
    rebuildView();
    const auto kept = std::find_if(view_.begin(), view_.end(), [&](Slot slot) { return store_.key(slot) == currentKey; });
    placeCursor(kept == view_.end() ? 0 : int(kept - view_.begin()));
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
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
    const Value group = row.value(it->group);
    const bool real = schema_.columns[it->column].type == ColumnType::Float;
    std::int64_t whole = 0;
    double fraction = 0;
    bool any = false;
    for (Slot slot : view_) {
        if (compareToValue(slot, it->group, group) != 0 || store_.isNull(slot, it->column)) continue;
        any = true;
        if (real) fraction += store_.realAt(slot, it->column);
        else whole += store_.integerAt(slot, it->column);
    }
    if (!any) return {};
    return real ? Value::real(fraction) : Value::integer(whole);
}

// ---- observers -------------------------------------------------------------------

void Table::attach(TableObserver* observer) { observers_.push_back(observer); }

void Table::detach(TableObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Table::disableControls() { ++disabled_; }

void Table::enableControls() {
    if (disabled_ > 0 && --disabled_ == 0) notify(TableObserver::Change::Reset);
}

// ---- opening and closing -----------------------------------------------------------

namespace {

std::vector<FileColumn> storedColumns(const Schema& schema) {
    std::vector<FileColumn> columns;
    for (const auto& c : schema.columns)
        if (c.stored()) columns.push_back({c.name, c.type, c.type == ColumnType::Text ? c.width : 0});
    return columns;
}

std::string describe(const FileColumn& c) {
    return std::string(columnTypeName(c.type)) + (c.type == ColumnType::Text ? "(" + std::to_string(c.width) + ")" : "");
}

// A stored value as the user may recognise it in a notice.
std::string shown(const Value& v) {
    constexpr std::size_t kShown = 40;
    switch (v.kind()) {
        case Value::Kind::Text:
            return v.asText().size() > kShown ? inQuotes(v.asText().substr(0, kShown)) + "…" : inQuotes(v.asText());
        case Value::Kind::Integer: return std::to_string(v.asInteger());
        case Value::Kind::Real: return plainNumber(v.asReal());
        default: return {};
    }
}

}  // namespace

// What became of each value that did not fit its column.
std::string Table::misfitNotice(const fs::path& path, const std::vector<Misfit>& misfits) const {
    constexpr std::size_t kListed = 20;
    std::string text = "В таблице «" + schema_.name + "» (файл «" + path.string() +
                       "») есть значения, которые не подходят к своим полям; они загружены изменёнными:";
    for (std::size_t i = 0; i < misfits.size() && i < kListed; ++i) {
        const Misfit& m = misfits[i];
        const ColumnDef& c = schema_.columns[m.column];
        text += std::string(i ? ";" : "") + " запись № " + std::to_string(m.key) + ", поле " + caption(c) +
                (c.label.empty() ? "" : " (" + c.name + ")") + ": ";
        if (m.loaded.isNull())
            text += m.stored.isNull() ? "значение не читается, поле очищено"
                                      : "значение " + shown(m.stored) + " не подходит, поле очищено";
        else if (m.stored.kind() == Value::Kind::Text && m.loaded.kind() == Value::Kind::Text &&
                 m.stored.asText().size() > std::size_t(c.width))
            text += "обрезано до " + std::to_string(c.width) + " знаков (отброшено " +
                    shown(Value::text(m.stored.asText().substr(std::size_t(c.width)))) + ")";
        else
            text += "значение " + shown(m.stored) + " приведено к типу поля";
    }
    if (misfits.size() > kListed) text += "; других изменённых значений: " + std::to_string(misfits.size() - kListed);
    return text + ".";
}

// Reads every row of an open file into memory. With convertTypes the file's
// columns may differ in type or width from the schema and each value is
// converted (a text cut to a narrower width). A value that does not fit its
// column is loaded the same way, or as null when it cannot be converted,
// and listed in misfits.
FileError Table::loadFrom(TableFile& file, bool convertTypes, std::vector<Misfit>& misfits) {
    const auto& columns = file.columns();
    fileColumn_.assign(schema_.columns.size(), -1);
    for (int c = 0; c < columnCount(); ++c)
        for (std::size_t f = 0; f < columns.size() && schema_.columns[c].stored(); ++f)
            if (strcasecmp(columns[f].name.c_str(), schema_.columns[c].name.c_str()) == 0) fileColumn_[c] = int(f);
    store_.clear();
    misfits.clear();
    std::vector<bool> unfit(columns.size());
    return file.readRows([&](std::int64_t key, std::vector<Value>& values, const std::vector<int>& unfitting) {
        const Slot slot = store_.add(key);
        for (int f : unfitting) unfit[std::size_t(f)] = true;
        for (int c = 0; c < columnCount(); ++c) {
            const int f = fileColumn_[c];
            if (f < 0) continue;
            const Value& v = values[std::size_t(f)];
            if (schema_.columns[c].type == ColumnType::AutoInc) {
                store_.set(slot, c, Value::integer(key));
            } else if (!convertTypes && !unfit[std::size_t(f)]) {
                store_.set(slot, c, v);
            } else {
                Value converted;
                if (!convertValue(c, v, converted, false).ok()) converted = Value();
                if (unfit[std::size_t(f)] || (converted.isNull() && !v.isNull()))
                    misfits.push_back({key, slot, c, v, converted});
                store_.set(slot, c, converted);
            }
        }
        for (int f : unfitting) unfit[std::size_t(f)] = false;
    });
}

// Writes the rows whose values were changed on loading back into the file,
// in one transaction.
Status Table::storeMisfits(TableFile& file, const std::vector<Misfit>& misfits) {
    std::size_t next = 0;
    return file.updateRows([&](std::int64_t& key, std::vector<Value>& values) {
        while (next > 0 && next < misfits.size() && misfits[next].slot == misfits[next - 1].slot) ++next;
        if (next == misfits.size()) return false;
        const Slot slot = misfits[next++].slot;
        key = store_.key(slot);
        for (int c = 0; c < columnCount(); ++c)
            if (fileColumn_[c] >= 0) values[std::size_t(fileColumn_[c])] = store_.get(slot, c);
        return true;
    });
}

Status Table::open(const fs::path& path, const OpenOptions& options, OpenReport* report) {
    close();
    OpenReport local;
    OpenReport& out = report ? *report : local;
    out = {};
    const std::vector<FileColumn> wanted = storedColumns(schema_);
    std::vector<Misfit> misfits;
    const auto addNotice = [&](const std::string& text) { out.notice += (out.notice.empty() ? "" : "\n") + text; };

    // A file that is no table of ours is moved aside once and replaced by an
    // empty table; any other failure leaves the file alone.
    const auto replaceBad = [&](const FileError& why) -> Status {
        if (!setsAside(why.problem) || !options.setAsideBroken || out.outcome == OpenReport::Outcome::SetAside)
            return Status::failed(why.text());
        const fs::path aside = setAside(path);
        if (aside.empty())
            return Status::failed(FileError{why.problem, why.message + " Файл не удалось переименовать.", why.detail}.text());
        out.outcome = OpenReport::Outcome::SetAside;
        out.asideFile = aside;
        addNotice(FileError{why.problem,
                            why.message + " Файл сохранён под именем «" + aside.filename().string() +
                                "», вместо него создана пустая таблица.",
                            why.detail}
                      .text());
        return TableFile::create(path, schema_.name, wanted);
    };

    for (int attempt = 0; attempt < 3; ++attempt) {
        FileError error;
        auto file = TableFile::open(path, true, error);
        if (!file) {
            if (error.problem == FileProblem::Missing && options.createMissing && attempt == 0) {
                if (Status s = TableFile::create(path, schema_.name, wanted); !s.ok()) return s;
                out.outcome = OpenReport::Outcome::Created;
                continue;
            }
            if (Status s = replaceBad(error); !s.ok()) return s;
            continue;
        }

        // Same columns by name; a type or width of its own is repaired.
        const auto& have = file->columns();
        std::string mismatch;
        bool repairable = have.size() == wanted.size();
        for (const auto& w : wanted) {
            const auto it = std::find_if(have.begin(), have.end(), [&](const FileColumn& f) {
                return strcasecmp(f.name.c_str(), w.name.c_str()) == 0;
            });
            if (it == have.end()) {
                mismatch += " нет столбца " + w.name + ";";
                repairable = false;
            } else if (it->type != w.type || it->width != w.width) {
                mismatch += " столбец " + w.name + ": " + describe(*it) + " вместо " + describe(w) + ";";
                repairable = repairable && it->type != ColumnType::AutoInc && w.type != ColumnType::AutoInc;
            }
        }
        if (have.size() != wanted.size()) mismatch += " в файле " + std::to_string(have.size()) + " столбцов вместо " +
                                                      std::to_string(wanted.size()) + ";";
        const std::string layoutText = "Файл таблицы «" + path.string() + "» другого устройства:" + mismatch;
        if (!mismatch.empty() && !(repairable && options.repairLayout)) {
            file.reset();
            if (Status s = replaceBad({FileProblem::NotATable, layoutText, {}}); !s.ok()) return s;
            continue;
        }
        if (!mismatch.empty()) {
            // Rebuild into a new file that replaces the old one only when whole.
            error = loadFrom(*file, true, misfits);
            file.reset();
            if (error.failed()) {
                store_.clear();
                if (Status s = replaceBad(error); !s.ok()) return s;
                continue;
            }
            std::vector<Slot> rows;
            for (Slot s = 0; s < store_.slotLimit(); ++s)
                if (store_.alive(s)) rows.push_back(s);
            std::sort(rows.begin(), rows.end(), [this](Slot a, Slot b) { return store_.key(a) < store_.key(b); });
            std::size_t next = 0;
            const Status rebuilt = TableFile::create(path, schema_.name, wanted, [&](std::int64_t& key, std::vector<Value>& values) {
                if (next == rows.size()) return false;
                const Slot slot = rows[next++];
                key = store_.key(slot);
                std::size_t f = 0;
                for (int c = 0; c < columnCount(); ++c)
                    if (schema_.columns[c].stored()) values[f++] = store_.get(slot, c);
                return true;
            });
            store_.clear();
            if (!rebuilt.ok()) return rebuilt;
            if (out.outcome != OpenReport::Outcome::SetAside) {
                out.outcome = OpenReport::Outcome::Repaired;
                addNotice("Файл таблицы «" + path.string() + "» перестроен:" + mismatch);
                if (!misfits.empty()) addNotice(misfitNotice(path, misfits));
            }
            continue;
        }
        error = loadFrom(*file, false, misfits);
        if (error.failed()) {
            file.reset();
            store_.clear();
            if (Status s = replaceBad(error); !s.ok()) return s;
            continue;
        }
        Status ready = file->startWriting();
        if (ready.ok() && !misfits.empty()) ready = storeMisfits(*file, misfits);
        if (!ready.ok()) {
            store_.clear();
            return ready;
        }
        if (!misfits.empty()) {
            if (out.outcome == OpenReport::Outcome::Opened) out.outcome = OpenReport::Outcome::Corrected;
            addNotice(misfitNotice(path, misfits));
        }
        file_ = std::move(file);
        path_ = path;
        open_ = true;
        linkValue_ = masterKey();
        sortAll();
        rebuildView();
        placeCursor(0);
        bof_ = true;
        notify(TableObserver::Change::Reset);
        Status result = notifyDetails();
        if (Status s = call(events_.afterOpen); result.ok()) result = std::move(s);
        if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
        return result;
    }
    return Status::failed("Не удаётся открыть файл таблицы «" + path.string() + "».");
}

Status Table::openAsIs(const fs::path& path) {
    close();
    FileError error;
    auto file = TableFile::open(path, false, error);
    if (!file) return Status::failed(error.text());
    Schema schema{file->tableName(), {}, true};
    for (const auto& c : file->columns()) {
        ColumnDef def;
        def.name = c.name;
        def.type = c.type;
        def.width = c.width;
        schema.columns.push_back(std::move(def));
    }
    schema_ = std::move(schema);
    store_ = RowStore(schema_);
    setTextRules_.assign(schema_.columns.size(), {});
    calculations_.assign(schema_.columns.size(), {});
    order_.clear();
    filtered_ = false;
    filter_ = {};
    compiled_.clear();
    std::vector<Misfit> misfits;  // loaded as well as they fit; the file is not written
    if (const FileError error = loadFrom(*file, false, misfits); error.failed()) {
        store_.clear();
        return Status::failed(error.text());
    }
    path_ = path;
    open_ = true;
    readOnly_ = true;
    sortAll();
    rebuildView();
    placeCursor(0);
    bof_ = true;
    notify(TableObserver::Change::Reset);
    return Status::done();
}

void Table::openInMemory() {
    close();
    fileColumn_.assign(schema_.columns.size(), -1);
    open_ = true;
    memoryKey_ = 0;
    linkValue_ = masterKey();
    sortAll();
    rebuildView();
    placeCursor(0);
    notify(TableObserver::Change::Reset);
    (void)notifyDetails();
}

void Table::close() {
    if (!open_) return;
    (void)call(events_.beforeClose);
    discardEdit();
    file_.reset();
    store_.clear();
    ordered_.clear();
    byKey_.clear();
    view_.clear();
    open_ = false;
    placeCursor(0);
    notify(TableObserver::Change::Reset);
    for (Table* detail : std::vector<Table*>(details_)) (void)detail->followMaster();
}

// ---- copying ---------------------------------------------------------------------------

Status copyByName(const RowRef& from, Table& to) {
    if (!from) return Status::failed("Нет записи для копирования.");
    const Table& source = from.table();
    for (int c = 0; c < source.columnCount(); ++c) {
        const ColumnDef& def = source.column(c);
        const int target = to.columnIndex(def.name);
        if (target < 0 || to.column(target).calculated || to.column(target).type == ColumnType::AutoInc) continue;
        if (Status s = to.setValue(target, from.value(c)); !s.ok()) return s;
    }
    return Status::done();
}

Status copyByPosition(const RowRef& from, Table& to, int count) {
    if (!from) return Status::failed("Нет записи для копирования.");
    const int n = std::min({count, from.table().columnCount(), to.columnCount()});
    for (int c = 0; c < n; ++c) {
        if (to.column(c).calculated || to.column(c).type == ColumnType::AutoInc) continue;
        if (Status s = to.setValue(c, from.value(c)); !s.ok()) return s;
    }
    return Status::done();
}

}  // namespace ambrel::dataset
