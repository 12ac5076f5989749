// The archive's packs by their numbers: the stored form of a number, the
// form of a pack's documents, and a new number for an archived pack.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dataset/status.h"
#include "dataset/table.h"
#include "pack_writer/pack_layout.h"

namespace ambrel::archive {

// A pack number as the archive stores it: "0" put in front up to five
// characters ("17" gives "00017"); a longer text stays as it is.
std::string fiveDigits(std::string_view number);

// "ПУ-1", "ПУ-2" or "ПУ-3" (Windows-1251): the pack's document type.
std::string formCode(pack_writer::Form form);

// The form of the pack table's current pack, by its document type; none
// without a pack or for another type.
std::optional<pack_writer::Form> packForm(const dataset::Table& packs);

enum class Renumbered { Done, Taken };

// Why the current pack cannot be renumbered at all: no pack, or the packs
// shown read-only (all documents at once); done when it can.
dataset::Status renumberingAllowed(const dataset::Table& packs);

// Gives the current pack a number in five digits, unless some pack of any
// year carries it already (in five digits or in plain ones): then nothing
// changes and Taken comes back.
dataset::Status renumberPack(dataset::Table& packs, int number, Renumbered& outcome);

}  // namespace ambrel::archive
