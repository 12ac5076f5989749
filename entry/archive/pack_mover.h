// Moving the packs of a generation from the working set into the archive.
// For each pack of the registry, in its order, the archive gets a pack row;
// the pack's documents (those marked packed, "D", with the pack's number
// and year) are copied with their rows into the archive tables, a ПУ-3 with
// the amounts of the months of its reporting period, and deleted from the
// working set, and the record of its files goes with it (pack_files.h):
// all of it as one batch over the tables of both sides.
// Documents and rows are found by their keys among all rows, whatever the
// views show.
#pragma once

#include "data_module/data_module.h"
#include "dataset/status.h"
#include "pack_writer/pack_writer.h"

namespace ambrel::archive {

// The first failure ends the move and comes back naming the packs whose
// documents stayed in the working set: the pack that failed and those not
// yet done. The packs before it are in the archive.
dataset::Status movePacksToArchive(data_module::DataModule& data, const pack_writer::PackRegistry& registry);

}  // namespace ambrel::archive
