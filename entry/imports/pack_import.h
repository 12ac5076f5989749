// Loading the documents of one electronic document file (layout of format
// "1.3", Windows-1251) into the tables the views show: the working set, or
// in the archive mode a new archive pack once the file's header has passed.
// Field values are stored as they stand, unchecked: the document checks
// judge them afterwards; a value that its column cannot take (no date, no
// whole number) stops the file at its line. The file's documents are stored
// in one batch, all of them or, when something cannot be stored, none (what
// a failing disk keeps of them is named).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data_module/data_module.h"

namespace ambrel::imports {

// The fields of one line as the import takes them: slot k holds field k
// (from 1) upper-cased, without a unit's "<" and ">"; an empty or missing
// field holds "=", which no real value can be. Slot 0 is not used.
inline constexpr int kTxtFieldCount = 33;
using TxtFields = std::array<std::string, kTxtFieldCount + 1>;
TxtFields getTxtField(std::string_view line);

// What the user is to be told when the file imported nothing: why, and in
// which message box; nothing when its documents are in. A file whose text
// ends inside a document (its last document not closed by ">") is refused
// whole. A file whose text a NUL ends before its end is loaded up to it, and
// one whose documents are not as many as its ТИПД line states is loaded;
// the user is told so.
std::optional<data_module::Message> importFromText(data_module::DataModule& module,
                                                   const std::filesystem::path& file, bool archive);

}  // namespace ambrel::imports
