// What the archive shows for its current pack: which form pages keep their
// tabs, how the caption names the pack, the number of an imported pack
// given its five digits, and the form pages showing the documents of every
// pack ("Все документы") or of the current one.
#pragma once

#include <array>
#include <string>

#include "dataset/status.h"
#include "dataset/table.h"
#include "tables/table_set.h"

namespace ambrel::archive {

// The pages ПУ-1, ПУ-2, ПУ-3 that keep their tabs. In the archive, unless
// it shows every pack's documents, only the page of the current pack's form
// (none without a pack or for another document type); otherwise all three.
std::array<bool, 3> formPagesShown(const dataset::Table& packs, bool archiveShown, bool allDocuments);

// The caption's part after the archive mode's name (UTF-8):
// "  2003г. № 00017 ПУ-1" for the current pack, " Нет данных." without one.
std::string packCaption(const dataset::Table& packs);

// The current pack's number stored with fewer than five characters (by an
// import) gets "0"s in front and is posted; nothing happens to a pack
// without a number, or while the pack table is being edited or read-only.
dataset::Status padPackNumber(dataset::Table& packs);

// "Все документы": the archive's document tables show the documents of
// every pack, the packs read-only; or, switched off, again those of the
// current pack, the packs writable. Either way the first pack is current.
dataset::Status showAllDocuments(tables::TableSet& tables, bool all);

}  // namespace ambrel::archive
