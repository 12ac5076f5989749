// The archive's packs by their numbers: the stored form of a number, the
// form of a pack's documents, and a new number for an archived pack.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dataset/status.h"
#include "dataset/table.h"
#include "pack_writer/pack_files.h"
#include "pack_writer/pack_survey.h"
#include "pack_writer/pack_layout.h"
#include "pack_writer/pack_numbering.h"
#include "tables/table_set.h"

namespace ambrel::archive {

// A pack number as the archive stores it: "0" put in front up to five
// characters ("17" gives "00017"); a longer text stays as it is.
std::string fiveDigits(std::string_view number);

// "ПУ-1", "ПУ-2" or "ПУ-3" (Windows-1251): the pack's document type.
std::string formCode(pack_writer::Form form);

// The form of the pack table's current pack, by its document type; none
// without a pack or for another type.
std::optional<pack_writer::Form> packForm(const dataset::Table& packs);

// Why the current pack cannot be renumbered at all: no pack, or the packs
// shown read-only (all documents at once); done when it can.
dataset::Status renumberingAllowed(const dataset::Table& packs);

// Gives the archive's current pack a number in five digits, unless the
// number is in use by another (pack_files.h): carried by a pack of the
// archive of any year (in five digits or in plain ones), by working-set
// documents written in a pack, or naming a file of the pack folder that is
// not this pack's. Then nothing changes and `refused` tells who holds it;
// its holder is None when the pack took it. The files the pack was written
// into stay its own, recorded by it, until it is written again, so the
// pack may take their numbers back; a file the record cannot vouch for
// becomes no pack's by being renumbered away from.
dataset::Status renumberPack(tables::TableSet& tables, int number, pack_writer::NumberInUse& refused);

}  // namespace ambrel::archive
