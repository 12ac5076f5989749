// The reference of activity kinds, compiled into the program and written
// afresh over its table file at every start.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "dataset/status.h"

namespace ambrel::tables {

struct ActivityKind {
    std::string_view code;  // KVD, Windows-1251
    std::string_view unit;  // DPSW: "НЗ", "НЧ", "ДН" or empty
    std::string_view name;  // NAMEVD
};

inline constexpr int kActivityKindCount = 52;
const std::array<ActivityKind, kActivityKindCount>& defaultActivityKinds();

// Writes the 52 kinds as the whole table file below the data folder
// ("OPER/TableVIDD.cds", in every mode).
dataset::Status writeDefaultActivityKinds(const std::filesystem::path& dataFolder);

}  // namespace ambrel::tables
