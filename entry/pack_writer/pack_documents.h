// The documents a generation writes, read through the table layer before
// anything is written: the working set, or the documents of the archive's
// current pack, each with the values of its line and of its rows as they
// will stand in the file. Reading moves no table's current record and sees
// past the views' filters. A value that would break its line is refused
// here, naming the document and the field, so that no pack is written.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dataset/status.h"
#include "dataset/table.h"
#include "pack_layout.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

// The view that shows a form's documents: the working set's or the archive's.
inline tables::View documentView(Form form) {
    return form == Form::PU1 ? tables::View::PU1 : form == Form::PU2 ? tables::View::PU2 : tables::View::PU3;
}

struct PackRow {
    std::int64_t key = 0;             // IPU of the row
    std::vector<std::string> fields;  // the row's line from field 2 on
};

struct PackDocument {
    std::int64_t key = 0;               // IPU
    int type = -1;                      // place of its type among formTypes(), -1 for another
    std::vector<std::string> fields;    // its line from field 2 on; counts and sums still empty
    std::vector<PackRow> rows;          // ДВИЖ rows; НЧСЛ rows of its period that hold an amount
    std::vector<PackRow> services;      // СТАЖ rows
    std::array<std::int64_t, 3> sums{}; // ПУ-3: payments, benefits, contributions of its НЧСЛ rows
    int formerPack = 0;                 // the working-set pack it was last written in (NOMPACH); 0 for none
    std::int64_t archivedPack = 0;      // an archived document's pack (IPACH); 0 in the working set
};

// The payer's row; refused when the payer has no row or a value that would
// break the pack line.
dataset::Status readPayer(const dataset::Table& payerTable, Payer& payer);

// The documents of a form in writing order, without those of status "E"
// and those named in `leftOut`:
// ПУ-1 and ПУ-3 type by type in the order of formTypes() (documents of
// another type are not written), ПУ-2 all together; within that in the
// order of the form's view. Rows in the order of their views; a ПУ-3 takes
// the month rows of its reporting period that hold an amount.
dataset::Status readPackDocuments(const tables::TableSet& tables, Form form, const Payer& payer,
                                  const std::set<std::int64_t>& leftOut, std::vector<PackDocument>& out);

// Every document of a form in the working set or in the archive, whatever
// its status and type, as the writer would lay it out; one with a value
// that cannot be written, which no pack can hold, is passed over.
std::vector<PackDocument> readAllDocuments(const tables::TableSet& tables, Form form, bool archive, const Payer& payer);

}  // namespace ambrel::pack_writer
