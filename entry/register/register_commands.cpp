/*
 * Rebuilds, loads and clears the register of insured persons. The rebuild first groups the
 * registration, movement-document and movement rows by their keys in hash maps, so that each pack
 * finds its rows directly. It then walks the packs from the last to the first inside one batch,
 * applying the per-row rules. Loading reads and converts every row of the foreign file before
 * touching the register, then writes all of them in one batch. The refused lines reach the caller
 * only when that batch commits.
 */
#include "register_commands.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "codec/cp1251.h"
#include "dataset/batch.h"
#include "register_rules.h"
#include "tables/columns.h"

namespace ambrel::insured_register {

namespace col = tables::col;

using namespace codec::literals;
using dataset::Filter;
using dataset::RowRef;
using dataset::Scope;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using tables::TableId;

namespace {

// The columns a loaded row fills: the register's own, first to last.
constexpr int kRegisterColumns = 6;

// Rows of a table by the key in one of their columns, in the table's order.
std::unordered_map<std::int64_t, std::vector<RowRef>> rowsBy(const Table& table, tables::Column column,
                                                             const std::function<bool(const RowRef&)>& wanted) {
    // Rows with a null key are dropped. Within each key, rows keep the table's order.
    std::unordered_map<std::int64_t, std::vector<RowRef>> out;
    table.forEach(Filter(), Scope::AllRows, [&](const RowRef& row) {
        const Value key = row.value(column);
        if (!key.isNull() && wanted(row)) out[key.asInteger()].push_back(row);
    });
    return out;
}

const std::vector<RowRef>& rowsOf(const std::unordered_map<std::int64_t, std::vector<RowRef>>& groups,
                                  std::int64_t key) {
    // A static empty vector keeps the returned reference valid when a key has no rows.
    static const std::vector<RowRef> kNone;
    const auto it = groups.find(key);
    return it == groups.end() ? kNone : it->second;
}

std::string refusedLine(std::string_view number) {
    return "В справочнике уже есть ЗЛ со страховым номером " + codec::toUtf8(number) + " ! Запись не загружена.";
}

}  // namespace

Status rebuildRegister(tables::TableSet& tables) {
    Table& persons = tables.table(TableId::ZMAN);
    const auto any = [](const RowRef&) { return true; };
    // Only questionnaires of type Р count as registrations.
    const auto registrations = rowsBy(tables.table(TableId::APU1), col::IPACH,
                                      [](const RowRef& row) { return row.text(col::CTIPF) == "Р"_w; });
    const auto movementDocuments = rowsBy(tables.table(TableId::APU2), col::IPACH, any);
    // Movements are keyed by IPU2 and looked up by each document's IPU.
    const auto movements = rowsBy(tables.table(TableId::ADvig), col::IPU2, any);

    // The packs are collected first so that they can be walked in reverse.
    std::vector<RowRef> packs;
    tables.table(TableId::APach).forEach(Filter(), Scope::AllRows, [&](const RowRef& pack) { packs.push_back(pack); });
    // One write for the whole rebuild; a failure leaves the register as it was.
    dataset::Batch batch({&persons});
    Status s = batch.started();
    // The loop condition stops the walk at the first failure.
    for (auto pack = packs.rbegin(); pack != packs.rend() && s.ok(); ++pack) {
        const Value key = pack->value(col::IPACH);
        const std::string type = pack->text(col::TYPD);
        // A pack with no key has no rows to match, so it is skipped.
        if (key.isNull()) continue;
        if (type == "ПУ-1"_w)
            for (const RowRef& questionnaire : rowsOf(registrations, key.asInteger()))
                if (s.ok()) s = registerPerson(persons, questionnaire);
        if (type == "ПУ-2"_w)
            for (const RowRef& document : rowsOf(movementDocuments, key.asInteger()))
                for (const RowRef& movement : rowsOf(movements, document.value(col::IPU).asInteger()))
                    if (s.ok()) s = recordMovement(persons, movement);
    }
    return s.ok() ? batch.commit() : s;
}

Status loadRegister(Table& persons, const std::filesystem::path& file, std::vector<std::string>& refused) {
    const auto unreadable = [&](const std::string& why) {
        return Status::failed("Справочник ЗЛ из файла «" + file.string() + "» не загружен: " + why);
    };
    // The register's own file is held by this program: it would be reported
    // as busy, and it has nothing to give the register anyway.
    std::error_code ec;
    // With an error code, equivalent returns false when it cannot compare the paths, for example
    // when the file is missing. Opening the file then reports the problem instead.
    if (!persons.file().empty() && std::filesystem::equivalent(file, persons.file(), ec))
        return unreadable("это файл справочника самой программы.");
    // An empty schema opens the file with whatever columns it has.
    Table source(dataset::Schema{});
    if (Status s = source.openAsIs(file); !s.ok()) return unreadable(s.message());
    const int numberColumn = source.columnIndex(col::CNZL);
    if (numberColumn < 0) return unreadable("в файле нет поля страхового номера CNZL.");

    struct Loaded {
        Value number;
        std::vector<Value> values;
    };
    std::vector<Loaded> rows;
    // Example: a file with 4 columns and a register with 8 copies 4 columns. The constant caps the
    // count at 6.
    const int columns = std::min({kRegisterColumns, source.columnCount(), persons.columnCount()});
    Status read;
    source.forEach(Filter(), Scope::AllRows, [&](const RowRef& row) {
        // After the first conversion failure, the remaining rows are passed over.
        if (!read.ok()) return;
        Loaded loaded{Value(), std::vector<Value>(std::size_t(columns))};
        // The number is converted through the register's CNZL column, using the file's CNZL
        // position, which may differ from its place among the copied columns.
        read = persons.convert(persons.columnIndex(col::CNZL), row.value(numberColumn), loaded.number);
        for (int c = 0; c < columns && read.ok(); ++c) read = persons.convert(c, row.value(c), loaded.values[std::size_t(c)]);
        rows.push_back(std::move(loaded));
    });
    if (!read.ok()) return unreadable(read.message());

    std::unordered_set<std::string> numbers;
    persons.forEach(Filter(), Scope::AllRows, [&](const RowRef& row) {
        if (const Value number = row.value(col::CNZL); !number.isNull()) numbers.insert(number.asText());
    });
    // The rows go in as one write: all of them, or none.
    std::vector<std::string> refusedNow;
    dataset::Batch batch({&persons});
    Status s = batch.started();
    for (const Loaded& row : rows) {
        if (!s.ok()) break;
        // A row with no number is never refused.
        if (!row.number.isNull() && numbers.contains(row.number.asText())) {
            refusedNow.push_back(refusedLine(row.number.asText()));
            continue;
        }
        s = persons.append();
        for (int c = 0; c < columns && s.ok(); ++c) s = persons.setValue(c, row.values[std::size_t(c)]);
        if (s.ok()) s = persons.post();
        if (!s.ok()) (void)persons.cancel();
        // Adding the number here refuses later rows of the same file that repeat it. Example: a
        // file with one number twice loads the first row and refuses the second.
        if (!row.number.isNull()) numbers.insert(row.number.asText());
    }
    if (s.ok()) s = batch.commit();
    // Refused lines are added only after the commit, so a failed load reports none of them.
    if (s.ok()) refused.insert(refused.end(), refusedNow.begin(), refusedNow.end());
    return s;
}

// An empty filter matches every row.
Status clearRegister(Table& persons) { return persons.removeWhere(Filter()); }

}  // namespace ambrel::insured_register
