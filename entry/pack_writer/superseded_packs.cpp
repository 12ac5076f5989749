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

constexpr std::string_view kPacked = "D";

// The earlier packs of the documents to be written.
std::set<int> earlierPacks(const FormDocuments& documents) {
    std::set<int> out;
    for (const std::vector<PackDocument>& form : documents)
        for (const PackDocument& document : form)
            if (document.formerPack != 0) out.insert(document.formerPack);
    return out;
}

// Takes out the numbers whose files stay: archived packs' numbers, and
// those of documents marked packed that are not written now.
void keepLiveFiles(const tables::TableSet& tables, const FormDocuments& documents, std::set<int>& numbers) {
    const TakenPackNumbers archived(tables.table(TableId::APach));
    std::erase_if(numbers, [&](int number) { return archived.taken(number); });
    for (std::size_t i = 0; i < kForms.size() && !numbers.empty(); ++i) {
        std::unordered_set<std::int64_t> written;
        for (const PackDocument& document : documents[i]) written.insert(document.key);
        const dataset::Table& table = tables.table(tables.viewTable(documentView(kForms[i])));
        const int key = table.columnIndex(col::IPU), pack = table.columnIndex(col::NOMPACH);
        table.forEach(dataset::whereEqual(col::CSTATUS, Value::text(kPacked)), dataset::Scope::AllRows,
                      [&](const RowRef& row) {
                          if (!written.contains(row.value(key).asInteger()))
                              numbers.erase(storedPackNumber(row.text(pack)));
                      });
    }
}

}  // namespace

Status removeSupersededPackFiles(const tables::TableSet& tables, const FormDocuments& documents) {
    std::set<int> numbers = earlierPacks(documents);
    if (numbers.empty()) return Status::done();
    keepLiveFiles(tables, documents, numbers);
    const std::filesystem::path folder = packFolder(tables.dataFolder());
    for (const int number : numbers) {
        const std::filesystem::path file = folder / packfile::packFileName(number, tables.noPersonalNumbers());
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (ec) return Status::failed("Ошибка записи файла!\r" + file.string() + "\r" + fileio::reasonText(ec));
    }
    return Status::done();
}

}  // namespace ambrel::pack_writer
