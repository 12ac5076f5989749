// Pack files that a generation makes stale. A working-set document keeps
// the number of the pack it was last written in until the archive mover
// takes it; when the move was cut short or declined, the next generation
// writes the document again under a number of its own, and the file of its
// earlier pack, still in the pack folder, would hold it a second time.
#pragma once

#include <array>
#include <set>
#include <vector>

#include "dataset/status.h"
#include "pack_documents.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

// The documents a generation writes, by form in the order of kForms.
using FormDocuments = std::array<std::vector<PackDocument>, kForms.size()>;

// Removes from the pack folder the files of the packs that the documents
// about to be written were last written in, before the first new pack is
// saved: each document then stands in one file, the new one, also when the
// generation stops early (it is written again the next time). A file stays
// when its number is an archived pack's (the file is that pack's) or when
// a document marked packed that this generation leaves alone carries it
// (the file is that document's only one: `live`, see livePackNumbers).
// The working set only.
dataset::Status removeSupersededPackFiles(const tables::TableSet& tables, const FormDocuments& documents,
                                          const std::set<int>& live);

// The numbers that working-set documents marked packed carry, those of the
// documents about to be written left out: their files stay, and a new pack
// must not take one of their numbers, also when the counter has not passed
// it (a generation stopped between a pack's marks and its counter), nor a
// further part of an archived pack. Read from the working set's tables
// whichever the views show.
std::set<int> livePackNumbers(const tables::TableSet& tables, const FormDocuments& documents);

}  // namespace ambrel::pack_writer
