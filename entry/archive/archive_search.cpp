#include "archive_search.h"

#include "tables/columns.h"

#include <unordered_map>

namespace ambrel::archive {

namespace col = tables::col;

using dataset::Filter;
using dataset::Op;
using dataset::RowRef;
using dataset::Scope;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using dataset::whereEqual;
using tables::TableId;

namespace {

// Where a table keeps the number and the surname a search looks at.
struct Searched {
    TableId table;
    tables::Column number;
};

Filter prefixes(tables::Column numberColumn, std::string_view number, std::string_view surname) {
    Filter filter;
    if (!number.empty()) filter.where(numberColumn, Op::StartsWith, Value::text(number));
    if (!surname.empty()) filter.where(col::CFZL, Op::StartsWith, Value::text(surname));
    return filter;
}

std::optional<FoundPack> packOf(const Table& packs, const Value& key) {
    if (key.isNull()) return std::nullopt;
    const RowRef pack = packs.lookup(whereEqual(col::IPACH, key), Scope::AllRows);
    if (!pack) return std::nullopt;
    return FoundPack{pack.text(col::TYPD), pack.text(col::NOMPACH), pack.text(col::GODPACH), key.asInteger()};
}

}  // namespace

std::vector<Found> searchArchive(const tables::TableSet& tables, std::string_view numberPrefix,
                                 std::string_view surnamePrefix) {
    const Table& packs = tables.table(TableId::APach);
    // The pack of each archived ПУ-2, for its movement rows.
    std::unordered_map<std::int64_t, Value> packOfMovements;
    tables.table(TableId::APU2).forEach(Filter(), Scope::AllRows, [&](const RowRef& document) {
        if (const Value key = document.value(col::IPU); !key.isNull())
            packOfMovements[key.asInteger()] = document.value(col::IPACH);
    });
    std::vector<Found> out;
    for (const Searched searched : {Searched{TableId::APU1, col::CSSSNZL}, Searched{TableId::ADvig, col::CNZL},
                                    Searched{TableId::APU3, col::CNZL}}) {
        const Table& rows = tables.table(searched.table);
        if (!rows.isOpen()) continue;
        const bool movement = searched.table == TableId::ADvig;
        rows.forEach(prefixes(searched.number, numberPrefix, surnamePrefix), Scope::AllRows, [&](const RowRef& row) {
            Value pack = row.value(col::IPACH);
            if (movement) {
                const Value document = row.value(col::IPU2);
                const auto it = document.isNull() ? packOfMovements.end() : packOfMovements.find(document.asInteger());
                pack = it == packOfMovements.end() ? Value() : it->second;
            }
            out.push_back({row.text(searched.number), row.text(col::CFZL), row.text(col::CIZL), row.text(col::COZL),
                           packOf(packs, pack)});
        });
    }
    return out;
}

Status showFoundPack(Table& packs, std::int64_t key) {
    const dataset::Located at = packs.locate(whereEqual(col::IPACH, Value::integer(key)));
    if (!at.status.ok()) return at.status;
    return at.found ? Status::done() : Status::refused();
}

}  // namespace ambrel::archive
