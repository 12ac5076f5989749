// Sorting many rows into an order of columns through a key made once per
// row: the row's values in the order's columns as bytes whose plain byte
// order is the order (null first, texts by their collation, numbers by
// value), then its storage key. The keys lie packed together, so sorting
// them touches a fraction of the memory that comparing the rows themselves
// would, each row's record being hundreds of bytes far from the next one's.
#pragma once

#include <vector>

#include "row_store.h"
#include "schema.h"

namespace ambrel::dataset {

// Sorts the slots by the order's columns, ties by storage key: the order of
// the table's own row comparison. False, the slots left as they were, when
// a column of the order has no such key: floating point, whose 0 and -0
// compare equal.
bool sortByKeys(const RowStore& store, const Schema& schema, const std::vector<int>& order, std::vector<Slot>& slots);

}  // namespace ambrel::dataset
