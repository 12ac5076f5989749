#include "table.h"

#include <algorithm>

#include "table_file.h"

namespace ambrel::dataset {
namespace fs = std::filesystem;

// ---- RowRef -------------------------------------------------------------

Value RowRef::value(int column) const { return table_->valueAt(slot_, column); }

Value RowRef::value(std::string_view column) const { return value(table_->columnIndex(column)); }

std::string RowRef::text(int column, TextForm form) const {
    return table_->hasColumn(column) ? formatValue(table_->column(column), value(column), form) : std::string();
}

std::string RowRef::text(std::string_view column, TextForm form) const { return text(table_->columnIndex(column), form); }

std::int64_t RowRef::key() const {
    const Slot slot = slot_ == kNoSlot ? table_->editSlot_ : slot_;
    return slot == kNoSlot ? 0 : table_->rows_.store().key(slot);
}

// ---- construction and columns -------------------------------------------

Table::Table(Schema schema)
    : schema_(std::move(schema)),
      rows_(schema_),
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
    return rows_.store().get(slot, column);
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

Status Table::convert(int column, const Value& value, Value& out) const {
    out = Value();
    if (!hasColumn(column)) return Status::failed("Нет такого поля.");
    return convertToColumn(schema_, column, value, out, true);
}

Status Table::setValue(int column, const Value& value) {
    if (!hasColumn(column)) return Status::failed("Нет такого поля.");
    if (!open_ || state_ == State::Browse)
        return Status::failed("Таблица не в режиме правки: поле " + columnCaption(schema_.columns[column]) + " не изменено.");
    const ColumnDef& c = schema_.columns[column];
    if (c.calculated || c.type == ColumnType::AutoInc)
        return Status::failed("Поле " + columnCaption(c) + " нельзя изменить.");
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

Status Table::setFilter(const Filter& filter) {
    RowSet::Conditions compiled;
    if (Status s = rows_.compile(filter, compiled); !s.ok()) return s;
    if (open_ && rows_.filtered())
        if (Status s = settle(); !s.ok()) return s;
    rows_.setFilter(filter, std::move(compiled));
    if (!open_ || !rows_.filtered()) return Status::done();
    const Slot previous = currentSlot();
    rows_.rebuildView();
    return finishViewChange(previous);
}

Status Table::setFiltered(bool on) {
    if (on == rows_.filtered()) return Status::done();
    if (open_)
        if (Status s = settle(); !s.ok()) return s;
    rows_.setFiltered(on);
    if (!open_) return Status::done();
    const Slot previous = currentSlot();
    rows_.rebuildView();
    return finishViewChange(previous);
}

Status Table::setOrder(const std::vector<std::string>& columns) {
    std::vector<int> order;
    if (Status s = rows_.resolveOrder(columns, order); !s.ok()) return s;
    if (open_)
        if (Status s = settle(); !s.ok()) return s;
    rows_.setOrder(std::move(order));
    if (!open_) return Status::done();
    const Slot previous = currentSlot();
    rows_.arrange();
    return finishViewChange(previous);
}

std::vector<std::string> Table::order() const {
    std::vector<std::string> names;
    for (int column : rows_.order()) names.push_back(schema_.columns[column].name);
    return names;
}

// Keeps the current record where it is still shown; otherwise the cursor
// stays at its place in the view.
Status Table::finishViewChange(Slot previous) {
    const int index = previous == kNoSlot ? -1 : rows_.viewIndexOf(previous);
    placeCursor(index >= 0 ? index : pos_ < 0 ? 0 : pos_);
    notify(TableObserver::Change::Reset);
    if (currentSlot() == previous) return Status::done();
    Status result = notifyDetails();
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
}

// ---- observers -------------------------------------------------------------------

void Table::attach(TableObserver* observer) { observers_.attach(observer); }

void Table::detach(TableObserver* observer) { observers_.detach(observer); }

void Table::disableControls() { observers_.freeze(); }

void Table::enableControls() {
    if (observers_.thaw()) notify(TableObserver::Change::Reset);
}

// ---- opening and closing -----------------------------------------------------------

Status Table::open(const fs::path& path, const OpenOptions& options, OpenReport* report) {
    close();
    OpenReport local;
    std::unique_ptr<TableFile> file;
    if (Status s = openTableFile(path, schema_, options, report ? *report : local, rows_.store(), fileColumn_, file);
        !s.ok())
        return s;
    file_ = std::move(file);
    path_ = path;
    open_ = true;
    rows_.setLinkValue(masterKey());
    rows_.arrange();
    placeCursor(0);
    bof_ = true;
    notify(TableObserver::Change::Reset);
    Status result = notifyDetails();
    if (Status s = call(events_.afterOpen); result.ok()) result = std::move(s);
    if (Status s = call(events_.afterScroll); result.ok()) result = std::move(s);
    return result;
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
    rows_.reset();
    setTextRules_.assign(schema_.columns.size(), {});
    calculations_.assign(schema_.columns.size(), {});
    std::vector<Misfit> misfits;  // loaded as well as they fit; the file is not written
    if (const FileError error = loadRows(*file, schema_, rows_.store(), false, fileColumn_, misfits); error.failed()) {
        rows_.store().clear();
        return Status::failed(error.text());
    }
    path_ = path;
    open_ = true;
    readOnly_ = true;
    rows_.arrange();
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
    rows_.setLinkValue(masterKey());
    rows_.arrange();
    placeCursor(0);
    notify(TableObserver::Change::Reset);
    (void)notifyDetails();
}

void Table::close() {
    if (!open_) return;
    (void)call(events_.beforeClose);
    discardEdit();
    file_.reset();
    rows_.clear();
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
