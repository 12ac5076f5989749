// The field checks of operational control as one table: for each logical
// field of a document or row kind, the export of the validation library
// that checks it and the arguments it is given. The header fields of ПУ-1,
// ПУ-2 and ПУ-3 are checked when the user leaves their card control or grid
// column; the fields of ДВИЖ, СТАЖ and month rows when their grid column is
// left. Arguments are the texts of the record's fields and, for a row, of
// its document's, by logical field number, as the check buffer holds them.
#pragma once

#include "checks/check_buffer.h"

namespace ambrel::field_checks {

struct FieldCheck {
    int form;          // record kind code: 1, 2, 3, 21, 31, 32
    int k;             // logical field number
    const char* name;  // the export called
    // Calls the export with the field's arguments; returns its error list.
    const char* (*run)(const checks::CheckBuffer& record, const checks::CheckBuffer& header);
};

// The check of logical field k of a record kind; nullptr when the field has
// none (the hidden period dates, a row's hidden dismissal contract kind, a
// number outside the kind's fields, a kind without fields).
const FieldCheck* fieldCheck(int form, int k);

}  // namespace ambrel::field_checks
