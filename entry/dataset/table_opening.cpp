#include "table_opening.h"

#include <algorithm>
#include <strings.h>

#include "column_values.h"
#include "number_format.h"

namespace ambrel::dataset {
namespace fs = std::filesystem;
namespace {

std::vector<FileColumn> storedColumns(const Schema& schema) {
    std::vector<FileColumn> columns;
    for (const auto& c : schema.columns)
        if (c.stored()) columns.push_back({c.name, c.type, c.type == ColumnType::Text ? c.width : 0});
    return columns;
}

bool addedLater(const Schema& schema, const std::string& column) {
    const int at = schema.indexOf(column);
    return at >= 0 && schema.columns[std::size_t(at)].addedLater;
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


// What became of each value that did not fit its column.
std::string misfitNotice(const Schema& schema, const fs::path& path, const std::vector<Misfit>& misfits) {
    constexpr std::size_t kListed = 20;
    std::string text = "В таблице «" + schema.name + "» (файл «" + path.string() +
                       "») есть значения, которые не подходят к своим полям; они загружены изменёнными:";
    for (std::size_t i = 0; i < misfits.size() && i < kListed; ++i) {
        const Misfit& m = misfits[i];
        const ColumnDef& c = schema.columns[m.column];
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

// Writes the rows whose values were changed on loading back into the file,
// in one transaction.
Status storeMisfits(TableFile& file, const RowStore& store, const std::vector<int>& fileColumn,
                    const std::vector<Misfit>& misfits) {
    std::size_t next = 0;
    return file.updateRows([&](std::int64_t& key, std::vector<Value>& values) {
        while (next > 0 && next < misfits.size() && misfits[next].slot == misfits[next - 1].slot) ++next;
        if (next == misfits.size()) return false;
        const Slot slot = misfits[next++].slot;
        key = store.key(slot);
        for (int c = 0; c < int(fileColumn.size()); ++c)
            if (fileColumn[c] >= 0) values[std::size_t(fileColumn[c])] = store.get(slot, c);
        return true;
    });
}

}  // namespace

// A value that does not fit its column is loaded cut to it, or as null
// when it cannot be converted.
FileError loadRows(TableFile& file, const Schema& schema, RowStore& store, bool convertTypes, std::vector<int>& fileColumn,
                   std::vector<Misfit>& misfits) {
    const auto& columns = file.columns();
    fileColumn.assign(schema.columns.size(), -1);
    for (int c = 0; c < int(schema.columns.size()); ++c)
        for (std::size_t f = 0; f < columns.size() && schema.columns[c].stored(); ++f)
            if (strcasecmp(columns[f].name.c_str(), schema.columns[c].name.c_str()) == 0) fileColumn[c] = int(f);
    store.clear();
    misfits.clear();
    std::vector<bool> unfit(columns.size());
    return file.readRows([&](std::int64_t key, std::vector<Value>& values, const std::vector<int>& unfitting) {
        const Slot slot = store.add(key);
        for (int f : unfitting) unfit[std::size_t(f)] = true;
        for (int c = 0; c < int(schema.columns.size()); ++c) {
            const int f = fileColumn[c];
            if (f < 0) continue;
            const Value& v = values[std::size_t(f)];
            if (schema.columns[c].type == ColumnType::AutoInc) {
                store.set(slot, c, Value::integer(key));
            } else if (!convertTypes && !unfit[std::size_t(f)]) {
                store.set(slot, c, v);
            } else {
                Value converted;
                if (!convertToColumn(schema, c, v, converted, false).ok()) converted = Value();
                if (unfit[std::size_t(f)] || (converted.isNull() && !v.isNull()))
                    misfits.push_back({key, slot, c, v, converted});
                store.set(slot, c, converted);
            }
        }
        for (int f : unfitting) unfit[std::size_t(f)] = false;
    });
}

Status openTableFile(const fs::path& path, const Schema& schema, const OpenOptions& options, OpenReport& out,
                     RowStore& store, std::vector<int>& fileColumn, std::unique_ptr<TableFile>& opened) {
    out = {};
    const std::vector<FileColumn> wanted = storedColumns(schema);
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
        return TableFile::create(path, schema.name, wanted);
    };

    for (int attempt = 0; attempt < 3; ++attempt) {
        FileError error;
        auto file = TableFile::open(path, true, error);
        if (!file) {
            if (error.problem == FileProblem::Missing && options.createMissing && attempt == 0) {
                if (Status s = TableFile::create(path, schema.name, wanted); !s.ok()) return s;
                out.outcome = OpenReport::Outcome::Created;
                continue;
            }
            if (Status s = replaceBad(error); !s.ok()) return s;
            continue;
        }

        // Same columns by name; a type or width of its own is repaired, and
        // so is a file of an earlier layout that lacks only columns added
        // since, which it gets empty without a word.
        const auto& have = file->columns();
        std::string mismatch;
        std::size_t lacking = 0;
        bool repairable = true;
        for (const auto& w : wanted) {
            const auto it = std::find_if(have.begin(), have.end(), [&](const FileColumn& f) {
                return strcasecmp(f.name.c_str(), w.name.c_str()) == 0;
            });
            if (it == have.end()) {
                ++lacking;
                if (addedLater(schema, w.name)) continue;
                mismatch += " нет столбца " + w.name + ";";
                repairable = false;
            } else if (it->type != w.type || it->width != w.width) {
                mismatch += " столбец " + w.name + ": " + describe(*it) + " вместо " + describe(w) + ";";
                repairable = repairable && it->type != ColumnType::AutoInc && w.type != ColumnType::AutoInc;
            }
        }
        if (have.size() + lacking != wanted.size()) {
            mismatch += " в файле " + std::to_string(have.size()) + " столбцов вместо " + std::to_string(wanted.size()) + ";";
            repairable = false;
        }
        const bool upgraded = lacking > 0 && mismatch.empty();
        const std::string layoutText = "Файл таблицы «" + path.string() + "» другого устройства:" + mismatch;
        if (!mismatch.empty() && !(repairable && options.repairLayout)) {
            file.reset();
            if (Status s = replaceBad({FileProblem::NotATable, layoutText, {}}); !s.ok()) return s;
            continue;
        }
        if (!mismatch.empty() || upgraded) {
            // Rebuild into a new file that replaces the old one only when whole.
            error = loadRows(*file, schema, store, true, fileColumn, misfits);
            file.reset();
            if (error.failed()) {
                store.clear();
                if (Status s = replaceBad(error); !s.ok()) return s;
                continue;
            }
            std::vector<Slot> rows;
            for (Slot s = 0; s < store.slotLimit(); ++s)
                if (store.alive(s)) rows.push_back(s);
            std::sort(rows.begin(), rows.end(), [&store](Slot a, Slot b) { return store.key(a) < store.key(b); });
            std::size_t next = 0;
            const Status rebuilt = TableFile::create(path, schema.name, wanted, [&](std::int64_t& key, std::vector<Value>& values) {
                if (next == rows.size()) return false;
                const Slot slot = rows[next++];
                key = store.key(slot);
                std::size_t f = 0;
                for (int c = 0; c < int(schema.columns.size()); ++c)
                    if (schema.columns[c].stored()) values[f++] = store.get(slot, c);
                return true;
            });
            store.clear();
            if (!rebuilt.ok()) return rebuilt;
            if (out.outcome != OpenReport::Outcome::SetAside && !mismatch.empty()) {
                out.outcome = OpenReport::Outcome::Repaired;
                addNotice("Файл таблицы «" + path.string() + "» перестроен:" + mismatch);
                if (!misfits.empty()) addNotice(misfitNotice(schema, path, misfits));
            }
            continue;
        }
        error = loadRows(*file, schema, store, false, fileColumn, misfits);
        if (error.failed()) {
            file.reset();
            store.clear();
            if (Status s = replaceBad(error); !s.ok()) return s;
            continue;
        }
        Status ready = file->startWriting();
        if (ready.ok() && !misfits.empty()) ready = storeMisfits(*file, store, fileColumn, misfits);
        if (!ready.ok()) {
            store.clear();
            return ready;
        }
        if (!misfits.empty()) {
            if (out.outcome == OpenReport::Outcome::Opened) out.outcome = OpenReport::Outcome::Corrected;
            addNotice(misfitNotice(schema, path, misfits));
        }
        opened = std::move(file);
        return Status::done();
    }
    return Status::failed("Не удаётся открыть файл таблицы «" + path.string() + "».");
}

}  // namespace ambrel::dataset
