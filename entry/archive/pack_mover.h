// Moving the packs of a generation from the working set into the archive.
// For each pack of the registry, in its order, the archive gets a pack row;
// then the pack's documents (those marked packed, "D", with the pack's
// number and year) are copied with their rows into the archive tables, a
// ПУ-3 with the amounts of the months of its reporting period, and only
// once the copy is on disk are they deleted from the working set. Each of
// the two steps writes a pack's documents as one batch. Documents and rows
// are found by their keys among all rows, whatever the views show.
#pragma once

#include "data_module/data_module.h"
#include "dataset/status.h"
#include "pack_writer/pack_writer.h"

namespace ambrel::archive {

// The first failure ends the move and comes back naming where the
// documents are: a pack whose copy failed leaves its documents in the
// working set alone (what of the copy reached the disk is taken out of the
// archive again, and the pack row with it); a pack whose deletion failed
// leaves them in both places, or in the archive with some of their rows
// still in the working set when only the rows' deletion failed; the
// documents of the packs not yet done stay in the working set.
dataset::Status movePacksToArchive(data_module::DataModule& data, const pack_writer::PackRegistry& registry);

}  // namespace ambrel::archive
