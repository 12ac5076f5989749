#include "pack_writer.h"

#include <algorithm>
#include <cerrno>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_owners.h"
#include "pack_documents.h"
#include "pack_file_record.h"
#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"
#include "pack_marks.h"
#include "pack_numbering.h"
#include "pack_plan.h"
#include "pack_statistics.h"
#include "pack_survey.h"
#include "pack_tidy.h"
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


// The documents a generation writes, by form in the order of kForms.
using FormDocuments = std::array<std::vector<PackDocument>, kForms.size()>;

// A change the user left pending is posted before its table is read; a
// new record nothing was typed into is dropped, as a move would drop it.
Status settle(Table& table) {
    if (!table.isOpen() || !table.editing()) return Status::done();
    if (table.state() == dataset::State::Insert && !table.modified()) return table.cancel();
    return table.post();
}

// Packs written as one: the packs of a document too long for one, or all
// the files of an archived pack; otherwise a pack alone.
struct PackGroup {
    std::vector<const PlannedPack*> packs;
    std::vector<int> numbers;  // each pack's; 0 where none was left
};

// The working set's packs: a pack that begins no document goes on with the
// document of the pack before it.
std::vector<PackGroup> workingGroups(const std::vector<PlannedPack>& packs) {
    std::vector<PackGroup> out;
    for (const PlannedPack& pack : packs) {
        if (pack.begun.empty() && !out.empty()) out.back().packs.push_back(&pack);
        else out.push_back({{&pack}, {}});
    }
    return out;
}

// The packs of each form in groups: an archived pack's all together, the
// working set's as workingGroups makes them.
std::vector<PackGroup> groupPacks(const std::array<std::vector<PlannedPack>, kForms.size()>& planned, bool archive) {
    std::vector<PackGroup> out;
    for (const std::vector<PlannedPack>& packs : planned) {
        if (!archive) {
            for (PackGroup& group : workingGroups(packs)) out.push_back(std::move(group));
        } else if (!packs.empty()) {
            out.push_back({});
            for (const PlannedPack& pack : packs) out.back().packs.push_back(&pack);
        }
    }
    return out;
}

class Writer {
public:
    Writer(data_module::DataModule& data, const RegisterHooks& hooks, const Payer& payer, Generation& out)
        : tables_(data.tables()),
          payerTable_(data.table(TableId::OSV)),
          hooks_(hooks),
          payer_(payer),
          out_(out),
          archive_(tables_.archiveShown()),
          folder_(packFolder(tables_.dataFolder())),
          year_(std::to_string(dataset::civil(data.today()).year)) {}

    // Writes the group's files, puts their names on the disk and records
    // them. On a failure the working set's files are withdrawn; an archived
    // pack's are left to the caller's tidy, which puts back what its
    // record says. `archivedText`: in the archive, the pack's stored
    // number, which its first file carries.
    Status write(const PackGroup& group, const std::string& archivedText) {
        std::vector<fs::path> written;
        Status s;
        for (std::size_t i = 0; s.ok() && i < group.packs.size(); ++i) {
            const bool own = archive_ && i == 0 && !archivedText.empty();
            s = save(*group.packs[i], own ? archivedText : std::to_string(group.numbers[i]), own, written);
        }
        // Nothing records the packs before their names are on the disk.
        if (s.ok()) s = syncFolders(written);
        if (!s.ok()) return archive_ ? s : withdrawFiles(written, s);
        return archive_ ? recordArchivedPack(group, written) : recordWorkingPacks(group, written);
    }

    // Whether a failed commit may have reached the tables.
    bool outcomeUnknown() const { return unknown_; }
    // The numbers whose files this run wrote.
    const std::set<int>& changed() const { return changed_; }

private:
    // A pack's file. Only an archived pack's own file may be there already:
    // a file of another number is no pack's of this forming.
    Status save(const PlannedPack& pack, const std::string& numberText, bool own, std::vector<fs::path>& written) {
        const fs::path file = folder_ / packfile::packFileName(numberText, tables_.noPersonalNumbers());
        std::error_code ec;
        if (!own && fs::exists(file, ec))
            return writeFailed(file, kNotWrittenOver);
        std::string text;
        for (const std::string& line : {fileHeaderLine(), packLine(payer_, numberText)}) {
            text += line;
            text += packfile::kLineEnd;
        }
        for (const std::string& line : pack.lines) {
            text += line;
            text += packfile::kLineEnd;
        }
        const fileio::WriteResult result = fileio::writeWholeFile(file, text);
        if (!result.ok()) return writeFailed(file, result.reason());
        changed_.insert(numberOf(file));
        written.push_back(file);
        return Status::done();
    }

    // The folder a file was written into: a link leads elsewhere.
    fs::path writtenFolder(const fs::path& file) const {
        int error = 0;
        const fs::path target = fileio::writtenFile(file, error);
        return error == 0 ? target.parent_path() : folder_;
    }

    Status syncFolders(const std::vector<fs::path>& written) const {
        std::set<fs::path> folders;
        for (const fs::path& file : written) folders.insert(writtenFolder(file));
        for (const fs::path& folder : folders)
            if (!syncPackFolder(folder)) {
                const int error = errno;
                return writeFailed(written.back(), fileio::reasonText(error));
            }
        return Status::done();
    }

    // Files whose packs could not be recorded go: the next writer gives
    // their numbers again.
    Status withdrawFiles(const std::vector<fs::path>& written, Status failure) {
        std::set<fs::path> folders;
        for (auto file = written.rbegin(); file != written.rend(); ++file) {
            const fs::path folder = writtenFolder(*file);
            bool removed = false;
            if (const std::string why = removePackFile(*file, &removed); !why.empty())
                failure.setMessage(failure.message() + "\rФайл " + file->string() + " не удалось удалить. " + why);
            else
                changed_.erase(numberOf(*file));
            if (removed) folders.insert(folder);
        }
        for (const fs::path& folder : folders) (void)syncPackFolder(folder);
        return failure;
    }

    static int numberOf(const fs::path& file) { return archivedPackNumber(file.stem().string()); }

    // The working set's documents of saved packs are marked as packed in
    // their first, with the record of the further packs of a long
    // document, all in one transaction or, on a failure, none; then the
    // counter passes their numbers.
    Status recordWorkingPacks(const PackGroup& group, const std::vector<fs::path>& written) {
        const int first = group.numbers.front();
        std::vector<PackMark> before;
        Status s;
        switch (markPacked(group, first, before, s)) {
            case Recorded::No: return withdrawFiles(written, s);
            // The files stay while their documents may be marked as packed
            // in them; if they are not, the next forming finds them in no
            // pack and removes them.
            case Recorded::Unknown: unknown_ = true; return s;
            case Recorded::Yes: break;
        }
        if (Status c = setPackCounter(payerTable_, followingPackNumber(group.numbers.back())); !c.ok()) {
            if (payerTable_.editing()) (void)payerTable_.cancel();
            return withdrawGroup(group, written, before, c);
        }
        counted(group, written);
        out_.registry.push_back({year_, first, group.packs.front()->form});
        if (!s.ok()) return s;
        for (const PlannedPack* pack : group.packs)
            if (Status r = updateRegister(*pack); !r.ok()) return r;
        return Status::done();
    }

    // An archived pack's files, written whole, become its own, its earlier
    // ones superseded, with what the register takes of them, in one
    // transaction.
    Status recordArchivedPack(const PackGroup& group, const std::vector<fs::path>& written) {
        Table& packFiles = tables_.table(TableId::PackFiles);
        std::vector<Table*> batchTables = {&packFiles};
        if (hooks_.table) batchTables.push_back(hooks_.table);
        dataset::Batch batch(batchTables);
        Status s = batch.started();
        const std::int64_t pack = tables_.table(TableId::APach).value(col::IPACH).asInteger();
        if (s.ok()) s = settleArchivedPack(packFiles, pack, std::set<int>(group.numbers.begin(), group.numbers.end()));
        for (const PlannedPack* planned : group.packs)
            if (s.ok()) s = updateRegister(*planned);
        if (s.ok()) s = batch.commit();
        if (!s.ok() && !batch.savedDespiteFailure()) {
            unknown_ = batch.outcomeUnknown();
            return s;
        }
        counted(group, written);
        return Status::done();
    }

    // The packs of the group for the statistics.
    void counted(const PackGroup& group, const std::vector<fs::path>& written) {
        for (std::size_t i = 0; i < group.packs.size(); ++i)
            out_.packs.push_back({written[i].filename().string(), statisticsLine(*group.packs[i])});
    }

    // Whether the tables hold the marks: a commit reported failed may have
    // reached them all the same, or may not be known to have.
    enum class Recorded { Yes, No, Unknown };

    static std::vector<std::int64_t> begunDocuments(const PackGroup& group) {
        std::vector<std::int64_t> keys;
        for (const PlannedPack* pack : group.packs)
            for (const PackDocument* document : pack->begun) keys.push_back(document->key);
        return keys;
    }

    Table& documentsOf(const PackGroup& group) { return tables_.view(documentView(group.packs.front()->form)); }

    // `before` gets what the documents held.
    Recorded markPacked(const PackGroup& group, int number, std::vector<PackMark>& before, Status& s) {
        Table& documents = documentsOf(group);
        // The further packs of a long document are recorded as its own.
        const std::vector<int> further(group.numbers.begin() + 1, group.numbers.end());
        Table& packFiles = tables_.table(TableId::PackFiles);
        dataset::Batch marks(further.empty() ? std::vector<Table*>{&documents} : std::vector<Table*>{&documents, &packFiles});
        s = marks.started();
        if (s.ok())
            s = setPackMarks(documents, begunDocuments(group), [&](const Table& document) {
                before.push_back(marksOf(document));
                return packedIn(number, year_);
            });
        if (s.ok()) s = recordHeldFiles(packFiles, further, PackOwner::working(number));
        if (!s.ok()) return Recorded::No;
        s = marks.commit();
        if (s.ok() || marks.savedDespiteFailure()) return Recorded::Yes;
        return marks.outcomeUnknown() ? Recorded::Unknown : Recorded::No;
    }

    // The counter could not pass the packs' numbers: their documents get
    // back what they held and their files go, so that the numbers stay
    // free. When they cannot, the packs stay as they are, recorded in
    // their documents.
    Status withdrawGroup(const PackGroup& group, const std::vector<fs::path>& written,
                         const std::vector<PackMark>& before, Status failure) {
        Table& documents = documentsOf(group);
        dataset::Batch unmarks({&documents});
        std::size_t next = 0;
        Status s = unmarks.started();
        if (s.ok()) s = setPackMarks(documents, begunDocuments(group), [&](const Table&) { return before[next++]; });
        if (s.ok()) s = unmarks.commit();
        if (!s.ok()) {
            failure.setMessage(failure.message() + "\r" + s.message());
            return failure;
        }
        return withdrawFiles(written, failure);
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
    const fs::path folder_;
    const std::string year_;
    bool unknown_ = false;
    std::set<int> changed_;
};

// The numbers of the working-set packs that the documents about to be
// written were written in before.
std::set<int> earlierPacks(const FormDocuments& documents) {
    std::set<int> out;
    for (const std::vector<PackDocument>& form : documents)
        for (const PackDocument& document : form)
            if (document.formerPack != 0) out.insert(document.formerPack);
    return out;
}

// Numbers for the packs of each group in turn: the first free one from
// `from` on, each after the one before; 0 once none is left.
void numberGroups(std::vector<PackGroup>& groups, TakenPackNumbers& taken, int from) {
    for (PackGroup& group : groups)
        for (std::size_t i = 0; i < group.packs.size(); ++i) {
            if (group.numbers.size() > i) continue;
            const int number = nextFreePackNumber(taken, from);
            group.numbers.push_back(number);
            if (number == 0) continue;
            taken.take(number);
            from = followingPackNumber(number);
        }
}

const std::string kNoNumberLeft = "Все допустимые номера пачек уже использованы!";

// What an archived pack's first file is named after: its stored number,
// unless another pack holds that number.
Status firstFileNumber(const tables::TableSet& tables, const Table& packs, std::string& text, int& number) {
    text = packs.text(col::NOMPACH);
    number = archivedPackNumber(text);
    if (number == 0) {
        text.clear();
        return Status::done();
    }
    const NumberInUse held = numberInUse(tables, number, packs.value(col::IPACH).asInteger());
    if (held.holder == NumberHolder::None) return Status::done();
    return Status::failed("Пачку архива нельзя записать под номером " + text + ".\r" + held.text +
                          "\rИзмените номер пачки.");
}

}  // namespace

Status clearDocumentFilters(tables::TableSet& tables) {
    for (const View view : {View::PU1, View::PU2, View::PU3}) {
        Table& documents = tables.view(view);
        if (!documents.isOpen() || (!documents.filtered() && documents.filter().empty())) continue;
        if (Status s = documents.setFiltered(false); !s.ok()) return s;
        if (Status s = documents.setFilter({}); !s.ok()) return s;
    }
    return Status::done();
}

Generation generateElectronicDocuments(data_module::DataModule& data, FormChoice forms, const RegisterHooks& hooks,
                                       const ErroneousDocuments& erroneous) {
    Generation out;
    tables::TableSet& tables = data.tables();
    const bool archive = tables.archiveShown();
    Payer payer;
    out.failure = readPayer(data.table(TableId::OSV), payer);
    for (const View view : {View::PU1, View::PU2, View::Dvig, View::PU3, View::Staj, View::Vznosy})
        if (out.failure.ok()) out.failure = settle(tables.view(view));
    if (out.failure.ok() && !archive) out.failure = clearDocumentFilters(tables);

    FormDocuments documents;
    for (std::size_t i = 0; i < kForms.size() && out.failure.ok(); ++i)
        if (forms.includes(kForms[i]))
            out.failure = readPackDocuments(tables, kForms[i], payer, erroneous.byForm[i], documents[i]);
    if (out.failure.ok()) out.failure = startPackCounter(data.table(TableId::OSV));
    // The packs, in groups written as one.
    std::array<std::vector<PlannedPack>, kForms.size()> planned;
    for (std::size_t i = 0; i < kForms.size(); ++i) planned[i] = planPacks(kForms[i], documents[i]);
    std::vector<PackGroup> groups = groupPacks(planned, archive);
    if (!out.failure.ok()) return out;

    // What the record does not know of the folder is read, and what
    // stopped writers left is put right, also by a forming that has
    // nothing to write.
    if (groups.empty()) {
        out.failure = putRightPackFiles(tables);
        return out;
    }
    out.failure = readyPackFolder(packFolder(tables.dataFolder()));
    if (out.failure.ok()) out.failure = putRightPackFiles(tables);
    if (out.failure.ok() && !archive) {
        FileOwners owners(tables);
        for (std::size_t i = 0; i < kForms.size(); ++i) owners.know(kForms[i], documents[i]);
        out.failure = supersedeWorkingPacks(tables, earlierPacks(documents), owners);
    }

    // The numbers: an archived pack's first file is named after the pack.
    ArchivedPackFiles files;
    std::string archivedText;
    if (out.failure.ok() && archive) {
        const Table& packs = data.table(TableId::APach);
        files.pack = packs.value(col::IPACH).asInteger();
        out.failure = firstFileNumber(tables, packs, archivedText, files.own);
        if (files.own != 0) groups.front().numbers.push_back(files.own);
    }
    if (out.failure.ok()) {
        TakenPackNumbers taken = packNumbersInUse(tables);
        numberGroups(groups, taken, packCounter(data.table(TableId::OSV)));
    }
    // An archived pack's files are recorded before they are written, and
    // what its own file holds is kept: whatever a stopped writer leaves of
    // them, the next forming puts back as it was.
    if (out.failure.ok() && archive) {
        for (std::size_t i = files.own != 0 ? 1 : 0; i < groups.front().numbers.size(); ++i)
            if (groups.front().numbers[i] != 0) files.parts.push_back(groups.front().numbers[i]);
        out.failure = recordFilesToWrite(tables, files);
    }
    if (!out.failure.ok()) return out;

    Writer writer(data, hooks, payer, out);
    for (const PackGroup& group : groups) {
        if (std::find(group.numbers.begin(), group.numbers.end(), 0) != group.numbers.end())
            out.failure = Status::failed(kNoNumberLeft);
        else
            out.failure = writer.write(group, archivedText);
        if (!out.failure.ok()) break;
    }
    if (writer.outcomeUnknown() || !archive) return out;
    // Written whole, the earlier files go; else the files go back to what
    // they were. Files recorded and never written are not this run's to
    // touch.
    std::set<int> untouched;
    for (const int number : files.parts)
        if (!writer.changed().contains(number)) untouched.insert(number);
    if (files.own != 0 && !writer.changed().contains(files.own)) untouched.insert(files.own);
    if (Status s = tidyPackFiles(tables, untouched); out.failure.ok()) out.failure = std::move(s);
    return out;
}

}  // namespace ambrel::pack_writer
