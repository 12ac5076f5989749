#include "table.h"

#include <algorithm>
#include <strings.h>

#include "number_format.h"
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
            return v.asText().size() > kShown ? quotedText(v.asText().substr(0, kShown)) + "…" : quotedText(v.asText());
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
        text += std::string(i ? ";" : "") + " запись № " + std::to_string(m.key) + ", поле " + columnCaption(c) +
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
    rows_.store().clear();
    misfits.clear();
    std::vector<bool> unfit(columns.size());
    return file.readRows([&](std::int64_t key, std::vector<Value>& values, const std::vector<int>& unfitting) {
        const Slot slot = rows_.store().add(key);
        for (int f : unfitting) unfit[std::size_t(f)] = true;
        for (int c = 0; c < columnCount(); ++c) {
            const int f = fileColumn_[c];
            if (f < 0) continue;
            const Value& v = values[std::size_t(f)];
            if (schema_.columns[c].type == ColumnType::AutoInc) {
                rows_.store().set(slot, c, Value::integer(key));
            } else if (!convertTypes && !unfit[std::size_t(f)]) {
                rows_.store().set(slot, c, v);
            } else {
                Value converted;
                if (!convertToColumn(schema_, c, v, converted, false).ok()) converted = Value();
                if (unfit[std::size_t(f)] || (converted.isNull() && !v.isNull()))
                    misfits.push_back({key, slot, c, v, converted});
                rows_.store().set(slot, c, converted);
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
        key = rows_.store().key(slot);
        for (int c = 0; c < columnCount(); ++c)
            if (fileColumn_[c] >= 0) values[std::size_t(fileColumn_[c])] = rows_.store().get(slot, c);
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
                rows_.store().clear();
                if (Status s = replaceBad(error); !s.ok()) return s;
                continue;
            }
            std::vector<Slot> rows;
            for (Slot s = 0; s < rows_.store().slotLimit(); ++s)
                if (rows_.store().alive(s)) rows.push_back(s);
            std::sort(rows.begin(), rows.end(), [this](Slot a, Slot b) { return rows_.store().key(a) < rows_.store().key(b); });
            std::size_t next = 0;
            const Status rebuilt = TableFile::create(path, schema_.name, wanted, [&](std::int64_t& key, std::vector<Value>& values) {
                if (next == rows.size()) return false;
                const Slot slot = rows[next++];
                key = rows_.store().key(slot);
                std::size_t f = 0;
                for (int c = 0; c < columnCount(); ++c)
                    if (schema_.columns[c].stored()) values[f++] = rows_.store().get(slot, c);
                return true;
            });
            rows_.store().clear();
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
            rows_.store().clear();
            if (Status s = replaceBad(error); !s.ok()) return s;
            continue;
        }
        Status ready = file->startWriting();
        if (ready.ok() && !misfits.empty()) ready = storeMisfits(*file, misfits);
        if (!ready.ok()) {
            rows_.store().clear();
            return ready;
        }
        if (!misfits.empty()) {
            if (out.outcome == OpenReport::Outcome::Opened) out.outcome = OpenReport::Outcome::Corrected;
            addNotice(misfitNotice(path, misfits));
        }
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
    rows_.reset();
    setTextRules_.assign(schema_.columns.size(), {});
    calculations_.assign(schema_.columns.size(), {});
    std::vector<Misfit> misfits;  // loaded as well as they fit; the file is not written
    if (const FileError error = loadFrom(*file, false, misfits); error.failed()) {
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
