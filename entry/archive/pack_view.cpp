/*
 * Derives what the archive shows from the pack table's current row: the form pages, the caption
 * and a number padded to five characters. It also switches the three archived document tables
 * between following that row through IPACH and showing every row.
 */
#include "pack_view.h"

#include "codec/cp1251.h"
#include "pack_numbers.h"
#include "tables/columns.h"

namespace ambrel::archive {

namespace col = tables::col;

using dataset::State;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using tables::TableId;

std::array<bool, 3> formPagesShown(const Table& packs, bool archiveShown, bool allDocuments) {
    if (!archiveShown || allDocuments) return {true, true, true};
    std::array<bool, 3> shown{};
    // The page index is the form's digit less one. A document type that matches no form leaves all
    // three pages false.
    if (const auto form = packForm(packs)) shown[std::size_t(pack_writer::formDigit(*form) - 1)] = true;
    return shown;
}

std::string packCaption(const Table& packs) {
    if (!packs.isOpen() || packs.isEmpty()) return " Нет данных.";
    return "  " + codec::toUtf8(packs.text(col::GODPACH)) + "г. № " + codec::toUtf8(packs.text(col::NOMPACH)) + " " +
           codec::toUtf8(packs.text(col::TYPD));
}

Status padPackNumber(Table& packs) {
    // Without a row, while the row is being edited, or with the table read-only, nothing is
    // written and done is reported.
    if (!packs.isOpen() || packs.isEmpty() || packs.state() != State::Browse || packs.readOnly()) return Status::done();
    const std::string number = packs.text(col::NOMPACH);
    // A pack without a number takes one when it is written again; "00000"
    // would be no number at all.
    const std::string padded = fiveDigits(number);
    // fiveDigits returns a number of five or more characters unchanged, so nothing is posted; "17"
    // becomes "00017" and is posted.
    if (number.empty() || padded == number) return Status::done();
    Status s = packs.edit();
    if (s.ok()) s = packs.setValue(col::NOMPACH, Value::text(padded));
    if (s.ok()) s = packs.post();
    if (!s.ok()) (void)packs.cancel();
    return s;
}

Status showAllDocuments(tables::TableSet& tables, bool all) {
    Table& packs = tables.table(TableId::APach);
    packs.setReadOnly(all);
    Status result;
    // A failure does not stop the loop: the other tables still get their link, result keeps only
    // the first failure, and packs.first() still runs.
    for (const TableId id : {TableId::APU1, TableId::APU2, TableId::APU3}) {
        Table& documents = tables.table(id);
        if (all) documents.clearMaster();
        else if (Status s = documents.setMaster(packs, col::IPACH, col::IPACH); result.ok()) result = std::move(s);
    }
    if (Status s = packs.first(); result.ok()) result = std::move(s);
    return result;
}

}  // namespace ambrel::archive
