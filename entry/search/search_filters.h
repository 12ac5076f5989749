// The filters that the quick search and the query by example put on the
// views, with the lines of the filter panel that show them ("display name =
// value"). Each search replaces the filter of the table it acts on; the
// filters stay on their tables until cleared, and clearing removes every
// one of them, whichever table it is on, and no filter that a search did
// not set (the month rows keep their period).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dataset/table.h"

namespace ambrel::search {

class SearchFilters {
public:
    struct Outcome {
        dataset::Status status;          // a failure leaves the filters as they were
        std::vector<std::string> lines;  // UTF-8, one per value searched for
    };

    // The quick search for a value (UTF-8, as typed) in a column (schema
    // position) of the table. An empty value removes every search filter.
    Outcome quickSearch(dataset::Table& table, int column, std::string_view utf8);
    // A query: the values typed for columns (schema position, UTF-8), all
    // conditions together; empty values are left out, the others
    // upper-cased. No value at all removes every search filter.
    Outcome query(dataset::Table& table, const std::vector<std::pair<int, std::string>>& entries);
    // Removes every filter a search set.
    dataset::Status clear();

private:
    dataset::Status filter(dataset::Table& table, const dataset::Filter& filter);
    dataset::Status unfilter(dataset::Table& table);

    std::vector<dataset::Table*> filtered_;
};

}  // namespace ambrel::search
