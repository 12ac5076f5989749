// Loading the earlier version's DBF tables into the program's tables: at the
// first run all twelve files from the folders OPER and ARXIV of a chosen
// folder (the payer, the register of insured persons, the working documents,
// the archived packs and documents), from the menu the five files of working
// documents directly from a chosen folder. Each file is read whole before
// anything of it is stored and is stored in one batch, so a file is loaded
// whole or not at all (what a failing disk keeps of it is named); the files
// themselves are only read. The first run's load as a whole is kept or
// undone at the next start (tables/first_load.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data_module/data_module.h"

namespace ambrel::imports {

enum class DbfRun {
    FirstRun,  // all twelve files, below OPER and ARXIV
    Menu,      // the five files of working documents, in the folder itself
};

struct DbfFolderImport {
    bool found = false;                 // some source file opened as a table, or the load could not begin
    std::vector<std::string> problems;  // UTF-8: each file that could not be loaded, and why
    std::string notice;                 // UTF-8: loaded packs whose numbers name pack files not theirs
};

// One pass over the source files of a folder. keepAlive runs between
// records, so that the window's progress moves.
DbfFolderImport importDbfFolder(data_module::DataModule& module, const std::filesystem::path& folder, DbfRun run,
                                const std::function<void()>& keepAlive = {});

// The quarters code of a reporting period from its first and last day: the
// quarters from the first's to the last's, or the last's alone when the
// first's quarter comes later.
std::string periodCode(dataset::Date start, dataset::Date end);

// The entry of a folder with this name in any case; empty when there is none.
std::filesystem::path findEntry(const std::filesystem::path& folder, std::string_view name);

}  // namespace ambrel::imports
