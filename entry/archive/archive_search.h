// The archive's search by the beginning of an insurance number and of a
// surname: the archived ПУ-1 documents (by the issued certificate's number),
// the movement rows of the archived ПУ-2 and the archived ПУ-3 documents,
// each with the pack it belongs to. The prefixes are conditions of their
// own, compared exactly and case-sensitively, never parsed as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/status.h"
#include "dataset/table.h"
#include "tables/table_set.h"

namespace ambrel::archive {

struct FoundPack {
    std::string type, number, year;  // TYPD, NOMPACH, GODPACH as stored
    std::int64_t key = 0;            // IPACH
};

// One match; texts in Windows-1251.
struct Found {
    std::string number, surname, name, patronymic;
    std::optional<FoundPack> pack;  // none when its pack is not found
};

// The matches in the order: ПУ-1 documents, movement rows, ПУ-3 documents,
// each in the order of its table. An empty prefix matches everything.
std::vector<Found> searchArchive(const tables::TableSet& tables, std::string_view numberPrefix,
                                 std::string_view surnamePrefix);

// Makes a found pack (by its key) the current one; refused when it is no
// longer there.
dataset::Status showFoundPack(dataset::Table& packs, std::int64_t key);

}  // namespace ambrel::archive
