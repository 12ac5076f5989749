/*
 * Puts a table's view, or the ПУ-2 or ПУ-3 view, on the row whose IPU column equals the given
 * value, through the table's locate with an equality condition.
 */
#include "locate.h"

#include "tables/columns.h"

namespace ambrel::checks {

namespace col = tables::col;

dataset::Located locateByIpu(dataset::Table& table, std::int64_t ipu) {
    return table.locate(dataset::whereEqual(col::IPU, dataset::Value::integer(ipu)));
}

dataset::Status locateDocumentByIpu(tables::TableSet& tables, int formCode, std::int64_t ipu) {
    // Every other form code reports done without moving any view, so callers need no special case.
    if (formCode != tables::kPU2 && formCode != tables::kPU3) return dataset::Status::done();
    return locateByIpu(tables.view(formCode == tables::kPU2 ? tables::View::PU2 : tables::View::PU3), ipu).status;
}

}  // namespace ambrel::checks
