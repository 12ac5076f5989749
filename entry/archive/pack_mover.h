// Moving the packs of a generation from the working set into the archive.
// For each pack of the registry, in its order, the archive gets a pack row;
// then each document of the pack (those marked packed, "D", with the pack's
// number and year) is copied with its rows into the archive tables, a ПУ-3
// with the amounts of the months of its reporting period, and only once
// the whole copy is on disk is the document deleted from the working set.
// Documents and rows are found by their keys among all rows, whatever the
// views show.
#pragma once

#include "data_module/data_module.h"
#include "dataset/status.h"
#include "pack_writer/pack_writer.h"

namespace ambrel::archive {

// The first failure ends the move and comes back naming where the
// documents are: one whose copy failed stays in the working set alone (a
// part of it already copied is taken out of the archive again), one whose
// deletion failed stays in both places; the documents of the packs not
// yet done stay in the working set.
dataset::Status movePacksToArchive(data_module::DataModule& data, const pack_writer::PackRegistry& registry);

}  // namespace ambrel::archive
