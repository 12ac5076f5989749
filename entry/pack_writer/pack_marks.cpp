/*
 * Builds the three marks a working-set document carries (status, pack number, year) and writes
 * them onto documents found by IPU. packedIn gives the marks of a written document, marksOf reads
 * the current ones and leftPack clears them. setPackMarks applies whatever the caller's function
 * returns, record by record, and stops at the first failure, leaving the commit or rollback to the
 * caller's transaction.
 */
#include "pack_marks.h"

#include <string>

#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;

using dataset::Status;
using dataset::Table;
using dataset::Value;

PackMark packedIn(int number, std::string_view year) {
    // The number goes in plain digits with no padding, 17 as "17", a form storedPackNumber reads
    // back.
    return {Value::text(std::string(kPackedStatus)), Value::text(std::to_string(number)), Value::text(std::string(year))};
}

PackMark marksOf(const Table& documents) {
    return {documents.value(col::CSTATUS), documents.value(col::NOMPACH), documents.value(col::GODPACH)};
}

PackMark leftPack(const Table& documents) {
    const Value status = documents.value(col::CSTATUS);
    // Only the packed status is cleared to null; any other status stays as it was.
    return {documents.text(col::CSTATUS) == kPackedStatus ? Value() : status, Value(), Value()};
}

Status setPackMarks(Table& documents, const std::vector<std::int64_t>& keys,
                    const std::function<PackMark(const Table&)>& change) {
    // Controls stay frozen while the view moves between records, and the bookmark brings it back
    // to the record it showed.
    const dataset::ControlsFrozen frozen(documents);
    const dataset::Bookmark back = documents.bookmark();
    Status s;
    for (const std::int64_t key : keys) {
        const dataset::Located at = documents.locate(dataset::whereEqual(col::IPU, Value::integer(key)));
        s = at.status;
        // A key with no document ends the loop with a failure; documents already posted stay
        // posted in the caller's transaction.
        if (s.ok() && !at.found) s = Status::failed("Документ не найден.");
        if (!s.ok()) break;
        // change sees the found document as the current record, so it can read that document's own
        // values, as leftPack does.
        const PackMark mark = change(documents);
        s = documents.edit();
        if (s.ok()) s = documents.setValue(col::NOMPACH, mark.pack);
        if (s.ok()) s = documents.setValue(col::GODPACH, mark.year);
        if (s.ok()) s = documents.setValue(col::CSTATUS, mark.status);
        if (s.ok()) s = documents.post();
        if (!s.ok()) break;
    }
    // A failed step can leave the record in edit; cancelling drops its half-set marks before the
    // view goes back.
    if (documents.editing()) (void)documents.cancel();
    if (documents.bookmarkValid(back)) (void)documents.gotoBookmark(back);
    return s;
}

}  // namespace ambrel::pack_writer
