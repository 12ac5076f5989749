// The commands of "Справочник ЗЛ": the register rebuilt from the archive,
// the rows of another installation's register file loaded into it, and
// the register emptied.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dataset/status.h"
#include "dataset/table.h"
#include "tables/table_set.h"

namespace ambrel::insured_register {

// "Переформировать": the archived packs from the last to the first (in the
// packs' order of year, number and key): rule R for each registration of a
// ПУ-1 pack, rule M for each movement row of every ПУ-2 of a ПУ-2 pack.
// Nothing is emptied first, so a number's row comes from the newest pack
// that has it. The register changes as a whole or, on a failure, not.
dataset::Status rebuildRegister(tables::TableSet& tables);

// "Загрузить": the rows of a register file, in the file's order, each
// copied column by column (the file's first six into the register's) unless
// its insurance number is in the register already; such a row is refused
// and its line (UTF-8) added to refused. The file is only read. Every row
// is read and converted before the register changes, and the rows go in as
// one write, so that a file that cannot be opened or read, or that is no
// register, or a register that cannot be written, is reported and leaves
// the register as it was.
dataset::Status loadRegister(dataset::Table& persons, const std::filesystem::path& file,
                             std::vector<std::string>& refused);

// "Очистить": every row of the register, those without a number too.
dataset::Status clearRegister(dataset::Table& persons);

}  // namespace ambrel::insured_register
