/*
 * Copies a record's fields as text into entries 0 upward, and stops at the first logical field
 * number the form's mapping lacks.
 */
#include "check_buffer.h"

namespace ambrel::checks {

void CheckBuffer::load(const tables::TableSet& tables, int formCode, const dataset::RowRef& record) {
    if (formCode == tables::kPayer || !record) return;
    for (int k = 0; k < kSize; ++k) {
        const int column = tables.logicalFieldIndex(formCode, k);
        if (column < 0) return;
        values_[std::size_t(k)] = record.text(column);
    }
}

}  // namespace ambrel::checks
