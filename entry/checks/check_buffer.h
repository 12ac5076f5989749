// The check buffer: the text copy of the record under check that the record
// checks hand to the library, one entry per logical field of the record's
// form (entry k holds logical field k). A date is "dd/mm/yyyy", a number its
// plain decimal digits, an empty field the empty text; text as stored.
#pragma once

#include <array>
#include <string>

#include "dataset/table.h"
#include "tables/table_set.h"

namespace ambrel::checks {

class CheckBuffer {
public:
    static constexpr int kSize = 26;  // the most fields of a form, ПУ-1's

    // Fills the entries of the logical fields of a document or row form (1,
    // 2, 3, 21, 31, 32) from the record; the entries beyond them keep what
    // an earlier load left. Any other form code, the payer's included,
    // changes nothing.
    void load(const tables::TableSet& tables, int formCode, const dataset::RowRef& record);

    std::string& operator[](int k) { return values_[std::size_t(k)]; }
    const std::string& operator[](int k) const { return values_[std::size_t(k)]; }
    // For the library's text arguments.
    const char* arg(int k) const { return values_[std::size_t(k)].c_str(); }

private:
    std::array<std::string, kSize> values_;
};

}  // namespace ambrel::checks
