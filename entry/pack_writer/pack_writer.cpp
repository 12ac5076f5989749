#include "pack_writer.h"

#include <array>
#include <cerrno>
#include <set>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "pack_documents.h"
#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"
#include "pack_numbering.h"
#include "pack_plan.h"
#include "pack_statistics.h"
#include "superseded_packs.h"
#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;

using dataset::Scope;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using tables::TableId;
using tables::View;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPacked = "D";
const std::string kWriteFailed = "Ошибка записи файла!";

// A change the user left pending is posted before its table is read; a
// new record nothing was typed into is dropped, as a move would drop it.
Status settle(Table& table) {
    if (!table.isOpen() || !table.editing()) return Status::done();
    if (table.state() == dataset::State::Insert && !table.modified()) return table.cancel();
    return table.post();
}

FolderSync& folderSync() {
    static FolderSync sync;
    return sync;
}

bool syncFolder(const fs::path& folder) { return folderSync() ? folderSync()(folder) : fileio::syncToDisk(folder); }

Status writeFailed(const fs::path& path, const std::string& reason) {
    return Status::failed(kWriteFailed + "\r" + path.string() + "\r" + reason);
}

Status savePackFile(const fs::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += packfile::kLineEnd;
    }
    const fileio::WriteResult written = fileio::writeWholeFile(file, text);
    return written.ok() ? Status::done() : writeFailed(file, written.reason());
}

// A pack file whose documents could not be recorded as packed in it goes:
// the next writer gives them its number again.
Status withdrawPackFile(const fs::path& file, Status failure) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec)
        failure.setMessage(failure.message() + "\rФайл " + file.string() + " не удалось удалить. " +
                           fileio::reasonText(ec));
    else
        (void)syncFolder(file.parent_path());
    return failure;
}

class Writer {
public:
    // `live`: numbers that packs of working-set documents not written now
    // carry.
    Writer(data_module::DataModule& data, const RegisterHooks& hooks, const Payer& payer, const std::set<int>& live,
           Generation& out)
        : tables_(data.tables()),
          payerTable_(data.table(TableId::OSV)),
          hooks_(hooks),
          payer_(payer),
          out_(out),
          archive_(tables_.archiveShown()),
          taken_(data.table(TableId::APach)),
          folder_(packFolder(tables_.dataFolder())),
          year_(std::to_string(dataset::civil(data.today()).year)) {
        const Table& packs = data.table(TableId::APach);
        if (archive_ && packs.isOpen() && !packs.isEmpty()) archivedNumber_ = packs.text(col::NOMPACH);
        for (const int number : live) taken_.take(number);
    }

    Status write(const PlannedPack& pack) {
        // In the archive the pack keeps its stored number; a part that would
        // replace a file of this run, or a pack stored without a number,
        // takes a new number, as a new pack does.
        std::string numberText = archivedNumber_;
        int number = 0;
        if (!archive_ || numberText.empty() ||
            written_.contains(packfile::packFileName(numberText, noPersonalNumbers()))) {
            number = nextFreePackNumber(taken_, packCounter(payerTable_));
            if (number == 0) return Status::failed("Все допустимые номера пачек уже использованы!");
            numberText = std::to_string(number);
        }
        const std::string fileName = packfile::packFileName(numberText, noPersonalNumbers());
        std::vector<std::string> lines;
        lines.reserve(pack.lines.size() + 2);
        lines.push_back(fileHeaderLine());
        lines.push_back(packLine(payer_, numberText));
        lines.insert(lines.end(), pack.lines.begin(), pack.lines.end());
        if (Status s = makeFolder(); !s.ok()) return s;
        const fs::path file = folder_ / fileName;
        if (Status s = savePackFile(file, lines); !s.ok()) return s;
        // Nothing records the pack before its name, and the removals of the
        // files it replaces, are on the disk.
        if (!syncFolder(folder_)) {
            const int error = errno;
            return withdrawPackFile(file, writeFailed(file, fileio::reasonText(error)));
        }

        Status s;
        std::vector<Marked> before;
        switch (markPacked(pack, number, before, s)) {
            case Recorded::No: return withdrawPackFile(file, s);
            // The file stays while its documents may be marked as packed in
            // it; if they are not, the next writer gives its number again.
            case Recorded::Unknown: return s;
            case Recorded::Yes: break;
        }
        if (number != 0)
            if (Status c = setPackCounter(payerTable_, followingPackNumber(number)); !c.ok()) {
                if (payerTable_.editing()) (void)payerTable_.cancel();
                return withdrawPack(pack, file, before, c);
            }
        written_.insert(fileName);
        out_.packs.push_back({fileName, statisticsLine(pack)});
        if (number != 0) {
            taken_.take(number);
            if (!archive_) out_.registry.push_back({year_, number, pack.form});
        }
        if (!s.ok()) return s;
        return updateRegister(pack);
    }

private:
    bool noPersonalNumbers() const { return tables_.noPersonalNumbers(); }

    Status makeFolder() const {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        return ec ? writeFailed(folder_, fileio::reasonText(ec)) : Status::done();
    }

    // What marks a document as packed, or what it held before.
    struct Marked {
        Value status, pack, year;
    };

    // Whether the tables hold the marks: a commit reported failed may have
    // reached them all the same, or may not be known to have.
    enum class Recorded { Yes, No, Unknown };

    // The working set's documents of a saved pack are marked as packed in
    // it, all of them in one transaction of their file or, on a failure,
    // none; `before` gets what they held. In the archive nothing is marked.
    Recorded markPacked(const PlannedPack& pack, int number, std::vector<Marked>& before, Status& s) {
        if (archive_) return Recorded::Yes;
        Table& documents = tables_.view(documentView(pack.form));
        const dataset::ControlsFrozen frozen(documents);
        dataset::Batch marks({&documents});
        s = marks.started();
        if (s.ok())
            s = setMarks(documents, pack, [&](const Table& document) {
                before.push_back({document.value(col::CSTATUS), document.value(col::NOMPACH), document.value(col::GODPACH)});
                return Marked{Value::text(kPacked), Value::text(std::to_string(number)), Value::text(year_)};
            });
        if (!s.ok()) return Recorded::No;
        s = marks.commit();
        if (s.ok() || marks.savedDespiteFailure()) return Recorded::Yes;
        return marks.outcomeUnknown() ? Recorded::Unknown : Recorded::No;
    }

    // The counter could not pass the pack's number: its documents get back
    // what they held and its file goes, so that the number stays free. When
    // they cannot, the pack stays as it is, recorded in its documents.
    Status withdrawPack(const PlannedPack& pack, const fs::path& file, const std::vector<Marked>& before,
                        Status failure) {
        if (Status s = restoreMarks(pack, before); !s.ok()) {
            failure.setMessage(failure.message() + "\r" + s.message());
            return failure;
        }
        return withdrawPackFile(file, failure);
    }

    // In the archive nothing was marked.
    Status restoreMarks(const PlannedPack& pack, const std::vector<Marked>& before) {
        if (archive_) return Status::done();
        Table& documents = tables_.view(documentView(pack.form));
        const dataset::ControlsFrozen frozen(documents);
        dataset::Batch unmarks({&documents});
        std::size_t next = 0;
        Status s = unmarks.started();
        if (s.ok()) s = setMarks(documents, pack, [&](const Table&) { return before[next++]; });
        if (s.ok()) s = unmarks.commit();
        return s;
    }

    // Gives each document of the pack the values `change` returns for it,
    // posting them one by one. The view comes back to the record it showed
    // before the batch is committed or rolled back, which keeps that record
    // current.
    Status setMarks(Table& documents, const PlannedPack& pack, const std::function<Marked(const Table&)>& change) {
        const dataset::Bookmark back = documents.bookmark();
        Status s;
        for (auto document = pack.begun.begin(); s.ok() && document != pack.begun.end(); ++document) {
            const dataset::Located at =
                documents.locate(dataset::whereEqual(col::IPU, Value::integer((*document)->key)));
            s = at.status;
            if (s.ok() && !at.found) s = Status::failed("Документ не найден.");
            if (!s.ok()) break;
            const Marked marked = change(documents);
            s = documents.edit();
            if (s.ok()) s = documents.setValue(col::NOMPACH, marked.pack);
            if (s.ok()) s = documents.setValue(col::GODPACH, marked.year);
            if (s.ok()) s = documents.setValue(col::CSTATUS, marked.status);
            if (s.ok()) s = documents.post();
        }
        if (documents.editing()) (void)documents.cancel();
        if (documents.bookmarkValid(back)) (void)documents.gotoBookmark(back);
        return s;
    }

    Status updateRegister(const PlannedPack& pack) {
        if (pack.form == Form::PU1 && hooks_.pu1Written) {
            const Table& documents = tables_.view(documentView(Form::PU1));
            for (const PackDocument* document : pack.begun)
                if (Status s = hooks_.pu1Written(rowOf(documents, document->key)); !s.ok()) return s;
        }
        if (pack.form == Form::PU2 && hooks_.movementWritten) {
            const Table& rows = tables_.view(View::Dvig);
            for (const std::int64_t row : pack.movements)
                if (Status s = hooks_.movementWritten(rowOf(rows, row)); !s.ok()) return s;
        }
        return Status::done();
    }

    static dataset::RowRef rowOf(const Table& table, std::int64_t key) {
        return table.lookup(dataset::whereEqual(col::IPU, Value::integer(key)), Scope::AllRows);
    }

    tables::TableSet& tables_;
    Table& payerTable_;
    const RegisterHooks& hooks_;
    const Payer& payer_;
    Generation& out_;
    const bool archive_;
    TakenPackNumbers taken_;
    const fs::path folder_;
    const std::string year_;
    std::string archivedNumber_;
    std::set<std::string> written_;
};

}  // namespace

fs::path packFolder(const fs::path& dataFolder) { return dataFolder / "EZUL"; }

void setFolderSync(FolderSync sync) { folderSync() = std::move(sync); }

Status clearDocumentFilters(tables::TableSet& tables) {
    for (const View view : {View::PU1, View::PU2, View::PU3}) {
        Table& documents = tables.view(view);
        if (!documents.isOpen() || (!documents.filtered() && documents.filter().empty())) continue;
        if (Status s = documents.setFiltered(false); !s.ok()) return s;
        if (Status s = documents.setFilter({}); !s.ok()) return s;
    }
    return Status::done();
}

Generation generateElectronicDocuments(data_module::DataModule& data, FormChoice forms, const RegisterHooks& hooks) {
    Generation out;
    tables::TableSet& tables = data.tables();
    Payer payer;
    out.failure = readPayer(data.table(TableId::OSV), payer);
    for (const View view : {View::PU1, View::PU2, View::Dvig, View::PU3, View::Staj, View::Vznosy})
        if (out.failure.ok()) out.failure = settle(tables.view(view));
    if (out.failure.ok() && !tables.archiveShown()) out.failure = clearDocumentFilters(tables);

    FormDocuments documents;
    for (std::size_t i = 0; i < kForms.size() && out.failure.ok(); ++i)
        if (forms.includes(kForms[i])) out.failure = readPackDocuments(tables, kForms[i], payer, documents[i]);
    if (out.failure.ok()) out.failure = startPackCounter(data.table(TableId::OSV));
    // An archived pack's documents are none of the working set's: every
    // packed one of those keeps its number and its file.
    const bool archive = tables.archiveShown();
    const FormDocuments none;
    std::set<int> live;
    if (out.failure.ok()) live = livePackNumbers(tables, archive ? none : documents);
    if (out.failure.ok() && !archive) out.failure = removeSupersededPackFiles(tables, documents, live);
    if (!out.failure.ok()) return out;

    Writer writer(data, hooks, payer, live, out);
    for (std::size_t i = 0; i < kForms.size() && out.failure.ok(); ++i)
        for (const PlannedPack& pack : planPacks(kForms[i], documents[i]))
            if (out.failure = writer.write(pack); !out.failure.ok()) break;
    return out;
}

}  // namespace ambrel::pack_writer
