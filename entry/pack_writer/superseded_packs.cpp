/*
 * Finds the pack numbers that packed working-set documents still hold, and removes the files of
 * earlier packs that the documents about to be written leave behind. livePackNumbers scans each
 * form's working table for rows marked packed and skips the documents of this generation.
 * removeSupersededPackFiles gathers those documents' former packs, keeps any number an archived
 * pack takes or that the live set holds, and deletes the rest from the pack folder. The live set
 * has to be computed from the same documents and passed in.
 */
#include "superseded_packs.h"

#include <filesystem>
#include <set>
#include <unordered_set>

#include "file_output/system_errors.h"
#include "pack_file/pack_format.h"
#include "pack_numbering.h"
#include "pack_writer.h"
#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;

using dataset::RowRef;
using dataset::Status;
using dataset::Value;
using tables::TableId;

namespace {

// The status of a working-set document once it is written into a pack; only rows carrying it hold
// a pack number that can keep a file alive.
constexpr std::string_view kPacked = "D";

// The working set's table of a form's documents, also while the archive
// is shown.
TableId workingTable(Form form) {
    return form == Form::PU1 ? TableId::OPU1 : form == Form::PU2 ? TableId::OPU2 : TableId::OPU3;
}

// The earlier packs of the documents to be written.
std::set<int> earlierPacks(const FormDocuments& documents) {
    // A set, so documents sharing one former pack give its number once: three documents last in
    // pack 17 give {17}, and a formerPack of 0 (no earlier pack) is left out.
    std::set<int> out;
    for (const std::vector<PackDocument>& form : documents)
        for (const PackDocument& document : form)
            if (document.formerPack != 0) out.insert(document.formerPack);
    return out;
}

}  // namespace

std::set<int> livePackNumbers(const tables::TableSet& tables, const FormDocuments& documents) {
    std::set<int> out;
    for (std::size_t i = 0; i < kForms.size(); ++i) {
        // Keys of this form's documents being rewritten; their rows are passed over, since their
        // current marks are about to be replaced.
        std::unordered_set<std::int64_t> written;
        for (const PackDocument& document : documents[i]) written.insert(document.key);
        const dataset::Table& table = tables.table(workingTable(kForms[i]));
        const int key = table.columnIndex(col::IPU), pack = table.columnIndex(col::NOMPACH);
        table.forEach(dataset::whereEqual(col::CSTATUS, Value::text(kPacked)), dataset::Scope::AllRows,
                      [&](const RowRef& row) {
                          // A packed row outside this generation keeps its pack number, and so its
                          // file, live.
                          if (!written.contains(row.value(key).asInteger())) out.insert(storedPackNumber(row.text(pack)));
                      });
    }
    // A stored number that reads as 0 names no pack, so 0 never counts as live.
    out.erase(0);
    return out;
}

Status removeSupersededPackFiles(const tables::TableSet& tables, const FormDocuments& documents,
                                 const std::set<int>& live) {
    std::set<int> numbers = earlierPacks(documents);
    // With no earlier packs among the documents, the folder is not touched at all.
    if (numbers.empty()) return Status::done();
    // The files of archived packs and of documents left alone stay.
    const TakenPackNumbers archived(tables.table(TableId::APach));
    // Example: former packs {17, 18}, 18 taken by an archived pack and 17 carried by an untouched
    // packed document: nothing is removed.
    std::erase_if(numbers, [&](int number) { return archived.taken(number); });
    for (const int number : live) numbers.erase(number);
    const std::filesystem::path folder = packFolder(tables.dataFolder());
    for (const int number : numbers) {
        const std::filesystem::path file = folder / packfile::packFileName(number, tables.noPersonalNumbers());
        std::error_code ec;
        // With the error_code form, a file already gone is not an error; any other error stops at
        // that file, and files removed before it stay removed.
        std::filesystem::remove(file, ec);
        if (ec) return Status::failed("Ошибка записи файла!\r" + file.string() + "\r" + fileio::reasonText(ec));
    }
    return Status::done();
}

}  // namespace ambrel::pack_writer
