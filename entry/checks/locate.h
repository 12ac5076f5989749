// Putting a view on a record by its IPU, for the error panel's jumps.
#pragma once

#include <cstdint>

#include "dataset/table.h"
#include "tables/table_set.h"

namespace ambrel::checks {

// The row with this IPU among those the table's view shows becomes its
// current record; the view stays where it was when none has it.
dataset::Located locateByIpu(dataset::Table& table, std::int64_t ipu);

// The document with this IPU becomes the current record of the ПУ-2 view
// (form code 2) or the ПУ-3 view (form code 3); other codes do nothing.
dataset::Status locateDocumentByIpu(tables::TableSet& tables, int formCode, std::int64_t ipu);

}  // namespace ambrel::checks
