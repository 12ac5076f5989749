// The tables of the data-entry program as data: their columns with
// types, widths, labels and positions, their files, and their orders.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "columns.h"
#include "dataset/schema.h"

namespace ambrel::tables {

// In the order the working set and the archive are opened.
enum class TableId {
    OPU1, ODvig, OPU2, OStaj, OVznosy, OPU3, ZMAN, VIDD, OSV,
    APU1, ADvig, APU2, AStaj, AVznosy, APU3, APach,
    PackFiles,  // the pack files the writer made, by the pack whose documents stand in them
};
inline constexpr int kTableCount = 17;

constexpr std::array<TableId, kTableCount> allTables() {
    std::array<TableId, kTableCount> ids{};
    for (int i = 0; i < kTableCount; ++i) ids[i] = static_cast<TableId>(i);
    return ids;
}

// The amounts of a ПУ-3's month row, in the order of its НЧСЛ line.
inline constexpr Column kMonthAmounts[] = {col::VYPLAT, col::BOLNICH, col::STVZNOS};

std::string_view tableName(TableId id);  // "TableOPU1"
dataset::Schema schemaOf(TableId id);
std::vector<std::string> defaultOrder(TableId id);  // empty: file order

// Whether the table holds what the user entered or loaded, so that a data
// folder without its file has never been used: not the activity kinds, a
// reference written afresh, nor the record of pack files written.
constexpr bool heldByFirstRun(TableId id) { return id != TableId::VIDD && id != TableId::PackFiles; }

// The table's file below the data folder. In the no-personal-number mode
// every table but the payer's and the activity kinds lives in "VOPER" and
// "VARXIV".
std::filesystem::path relativeFile(TableId id, bool noPersonalNumbers);

// Folders of a mode: "OPER" and "ARXIV", or "VOPER" and "VARXIV".
std::array<std::filesystem::path, 2> dataFolders(bool noPersonalNumbers);

}  // namespace ambrel::tables
