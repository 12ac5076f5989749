#include "pack_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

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

// A name taken by a written file only where nothing is there yet; a file
// system that cannot refuse a rename so is asked first.
int placeNew(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    struct stat there {};
    if (::lstat(to.c_str(), &there) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// What a file is to hold.
struct FileText {
    std::string bytes;
    FileStamp stamp;
};

class Writer {
public:
    Writer(data_module::DataModule& data, const RegisterHooks& hooks, const Payer& payer,
           const ArchivedPackFiles& archived, Generation& out)
        : tables_(data.tables()),
          payerTable_(data.table(TableId::OSV)),
          hooks_(hooks),
          payer_(payer),
          archived_(archived),
          out_(out),
          archive_(tables_.archiveShown()),
          folder_(packFolder(tables_.dataFolder())),
          year_(std::to_string(dataset::civil(data.today()).year)) {}

    // What every file of the groups holds, made before any is written. In
    // the working set the files are recorded, with what they hold, all in
    // one transaction: a record counts only while its pack's documents
    // carry the pack's number, so the transaction that marks them decides,
    // and a pack costs no transaction over two table files. `archivedText`:
    // in the archive, the pack's stored number, which its first file
    // carries.
    Status prepare(const std::vector<PackGroup>& groups, const std::string& archivedText) {
        FileChanges planned;
        for (const PackGroup& group : groups) {
            texts_.emplace_back();
            if (std::find(group.numbers.begin(), group.numbers.end(), 0) != group.numbers.end()) continue;
            for (std::size_t i = 0; i < group.packs.size(); ++i) {
                const bool own = archive_ && i == 0 && !archivedText.empty();
                std::string text = textOf(*group.packs[i], own ? archivedText : std::to_string(group.numbers[i]));
                const FileStamp stamp = stampOf(text);
                texts_.back().push_back({std::move(text), stamp});
                if (!archive_)
                    planned.added.push_back(
                        {0, group.numbers[i], PackOwner::working(group.numbers.front()), FileState::Held, stamp});
            }
        }
        // Lost to a power cut before the marks reach the disk, they are
        // made again by the next start from the files, which no edit can
        // have changed by then.
        return commitChanges(tables_.table(TableId::PackFiles), planned, false);
    }

    // Writes the files of the nth group hidden beside their names, puts
    // them on the disk, records them and then gives them their names. On a
    // failure before the record, the files go; after it, what the record
    // says is finished by the next tidy.
    Status write(std::size_t n, const PackGroup& group, const std::string& archivedText) {
        std::vector<WrittenFile> files;
        const std::vector<FileText> texts = std::move(texts_[n]);
        Status s;
        for (std::size_t i = 0; s.ok() && i < group.packs.size(); ++i) {
            const bool own = archive_ && i == 0 && !archivedText.empty();
            s = stage(texts[i], own ? archivedText : std::to_string(group.numbers[i]), group.numbers[i], own, files);
        }
        // Nothing records the packs before their files are on the disk,
        // nor while another has taken one of their names meanwhile.
        if (s.ok()) s = syncFolders(files);
        if (s.ok()) s = namesFree(files, archive_ && !archivedText.empty() ? group.numbers.front() : 0);
        if (!s.ok()) return withdraw(files, s, archive_ ? 0 : group.numbers.front());
        return archive_ ? recordArchivedPack(group, files) : recordWorkingPacks(group, files);
    }

    // Whether a failed commit may have reached the tables.
    bool outcomeUnknown() const { return unknown_; }

private:
    // What a pack's file holds: the file header, the pack header with the
    // number, then the pack's lines.
    std::string textOf(const PlannedPack& pack, const std::string& numberText) const {
        std::string text;
        for (const std::string& line : {fileHeaderLine(), packLine(payer_, numberText)}) {
            text += line;
            text += packfile::kLineEnd;
        }
        for (const std::string& line : pack.lines) {
            text += line;
            text += packfile::kLineEnd;
        }
        return text;
    }

    // A pack's file, written whole where it waits. Only an archived pack's
    // own file may be there already: a file of another number is no pack's
    // of this forming.
    Status stage(const FileText& text, const std::string& numberText, int number, bool own,
                 std::vector<WrittenFile>& files) {
        const fs::path name = folder_ / packfile::packFileName(numberText, tables_.noPersonalNumbers());
        std::error_code ec;
        if (!own && fs::exists(name, ec)) return writeFailed(name, kNotWrittenOver);
        int linkError = 0;
        const fs::path written = fileio::writtenFile(name, linkError);
        if (linkError != 0) return writeFailed(name, fileio::reasonText(linkError));
        WrittenFile file{number, name, written, stagedFileOf(written), text.stamp};
        if (const int error = writeStaged(file, text.bytes))
            return writeFailed(name, fileio::reasonMakingIn(file.staged.parent_path(), error));
        files.push_back(std::move(file));
        return Status::done();
    }

    // A file made new where it waits, its bytes on the disk: 0, or the
    // system's error number, with nothing of it left. One that a stopped
    // writer of this user left there goes first; anything else there stays.
    static int writeStaged(const WrittenFile& file, std::string_view bytes) {
        reached(PackFileMoment::Writing, file.name);
        int fd = fileio::writeNewFile(file.staged, bytes);
        if (fd == -EEXIST && ownHiddenFile(file.staged) && ::unlink(file.staged.c_str()) == 0)
            fd = fileio::writeNewFile(file.staged, bytes);
        if (fd < 0) return -fd;
        // Some file systems tell of a failed write only when the file closes.
        if (::close(fd) == 0 || errno == EINTR) return 0;
        const int error = errno;
        ::unlink(file.staged.c_str());
        return error;
    }

    static Status namesFree(const std::vector<WrittenFile>& files, int own) {
        for (const WrittenFile& file : files) {
            std::error_code ec;
            if (file.number != own && fs::exists(file.name, ec)) return writeFailed(file.name, kNotWrittenOver);
        }
        return Status::done();
    }

    static Status syncFolders(const std::vector<WrittenFile>& files) {
        std::set<fs::path> folders;
        for (const WrittenFile& file : files) folders.insert(file.staged.parent_path());
        for (const fs::path& folder : folders)
            if (!syncPackFolder(folder)) {
                const int error = errno;
                return writeFailed(files.back().name, fileio::reasonText(error));
            }
        return Status::done();
    }

    // Files whose packs are not recorded go, wherever they are by now, and
    // so do their records (a working-set pack's, `first`): the next writer
    // gives their numbers again. A record left behind counts for nothing
    // while no document carries its pack's number; the next survey drops it.
    Status withdraw(const std::vector<WrittenFile>& files, Status failure, int first = 0) {
        Table& packFiles = tables_.table(TableId::PackFiles);
        FileChanges records;
        for (const FileEntry& entry : entriesOf(packFiles))
            if (first != 0 && entry.owner == PackOwner::working(first) && entry.state == FileState::Held)
                records.dropped.push_back(entry.key);
        (void)commitChanges(packFiles, records);
        std::set<fs::path> folders;
        for (auto file = files.rbegin(); file != files.rend(); ++file) {
            const fs::path& where = file->placed ? file->written : file->staged;
            if (::unlink(where.c_str()) == 0) folders.insert(where.parent_path());
            else if (errno != ENOENT)
                failure.setMessage(failure.message() + "\rФайл " + file->name.string() + " не удалось удалить. " +
                                   fileio::reasonText(errno));
        }
        for (const fs::path& folder : folders) (void)syncPackFolder(folder);
        return failure;
    }

    // The recorded files take their names: an archived pack's own file
    // that of its earlier file, while it is still that.
    Status place(std::vector<WrittenFile>& files, int own) {
        for (WrittenFile& file : files) {
            reached(PackFileMoment::Placing, file.name);
            int error = 0;
            if (file.number == own && archived_.ownStamp.known() && stampOfFile(file.written) == archived_.ownStamp)
                error = ::rename(file.staged.c_str(), file.written.c_str()) == 0 ? 0 : errno;
            else
                error = placeNew(file.staged, file.written);
            if (error == EEXIST) return writeFailed(file.name, kNotWrittenOver);
            if (error != 0) return writeFailed(file.name, fileio::reasonText(error));
            file.placed = true;
        }
        return Status::done();
    }

    // The working set's documents of saved packs are marked as packed in
    // their first, with the record of the pack's files, all in one
    // transaction or, on a failure, none; the files then take their names,
    // and the counter passes their numbers.
    Status recordWorkingPacks(const PackGroup& group, std::vector<WrittenFile>& files) {
        const int first = group.numbers.front();
        std::vector<PackMark> before;
        Status s;
        switch (markPacked(group, first, before, s)) {
            case Recorded::No: return withdraw(files, s, first);
            // The files wait while their documents may be marked as packed
            // in them; the next tidy places them if they are.
            case Recorded::Unknown: unknown_ = true; return s;
            case Recorded::Yes: break;
        }
        if (Status p = place(files, 0); !p.ok()) return withdrawGroup(group, files, before, p);
        if (Status c = setPackCounter(payerTable_, followingPackNumber(group.numbers.back())); !c.ok()) {
            if (payerTable_.editing()) (void)payerTable_.cancel();
            return withdrawGroup(group, files, before, c);
        }
        counted(group, files);
        out_.registry.push_back({year_, first, group.packs.front()->form});
        if (!s.ok()) return s;
        for (const PlannedPack* pack : group.packs)
            if (Status r = updateRegister(*pack); !r.ok()) return r;
        return Status::done();
    }

    // An archived pack's files, written whole, become its own, its earlier
    // ones superseded, with what the register takes of them, in one
    // transaction; then they take their names.
    Status recordArchivedPack(const PackGroup& group, std::vector<WrittenFile>& files) {
        Table& packFiles = tables_.table(TableId::PackFiles);
        std::vector<Table*> batchTables = {&packFiles};
        if (hooks_.table) batchTables.push_back(hooks_.table);
        dataset::Batch batch(batchTables);
        Status s = batch.started();
        if (s.ok()) s = settleArchivedPack(packFiles, archived_, files);
        for (const PlannedPack* planned : group.packs)
            if (s.ok()) s = updateRegister(*planned);
        if (s.ok()) s = batch.commit();
        if (!s.ok() && !batch.savedDespiteFailure()) {
            unknown_ = batch.outcomeUnknown();
            return unknown_ ? s : withdraw(files, s);
        }
        if (Status p = place(files, group.numbers.front()); !p.ok()) return p;
        counted(group, files);
        return Status::done();
    }

    // The packs of the group for the statistics.
    void counted(const PackGroup& group, const std::vector<WrittenFile>& files) {
        for (std::size_t i = 0; i < group.packs.size(); ++i)
            out_.packs.push_back({files[i].name.filename().string(), statisticsLine(*group.packs[i])});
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
        dataset::Batch marks({&documents});
        s = marks.started();
        if (s.ok())
            s = setPackMarks(documents, begunDocuments(group), [&](const Table& document) {
                before.push_back(marksOf(document));
                return packedIn(number, year_);
            });
        if (!s.ok()) return Recorded::No;
        s = marks.commit();
        if (s.ok() || marks.savedDespiteFailure()) return Recorded::Yes;
        return marks.outcomeUnknown() ? Recorded::Unknown : Recorded::No;
    }

    // The files could not take their names, or the counter could not pass
    // their numbers: their documents get back what they held, the record
    // lets them go, and they go, so that the numbers stay free. When that
    // cannot be recorded, the packs stay as they are, recorded in their
    // documents, for the next tidy to finish.
    Status withdrawGroup(const PackGroup& group, const std::vector<WrittenFile>& files,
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
        return withdraw(files, failure, group.numbers.front());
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
    const ArchivedPackFiles& archived_;
    Generation& out_;
    const bool archive_;
    const fs::path folder_;
    const std::string year_;
    bool unknown_ = false;
    std::vector<std::vector<FileText>> texts_;  // by group, each file's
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
        out.failure = putRightPackFiles(tables, out.told);
        return out;
    }
    out.failure = readyPackFolder(packFolder(tables.dataFolder()));
    if (out.failure.ok()) out.failure = putRightPackFiles(tables, out.told);
    FileOwners owners(tables);
    if (out.failure.ok() && !archive) out.failure = supersedeWorkingPacks(tables, earlierPacks(documents), owners, out.told);

    // The numbers: an archived pack's first file is named after the pack,
    // whose files are weighed before anything is written.
    ArchivedPackFiles archived;
    std::string archivedText;
    if (out.failure.ok() && archive) {
        const Table& packs = data.table(TableId::APach);
        int own = 0;
        out.failure = firstFileNumber(tables, packs, archivedText, own);
        if (own != 0) groups.front().numbers.push_back(own);
        if (out.failure.ok())
            out.failure = readArchivedPackFiles(tables, packs.value(col::IPACH).asInteger(), own, owners, archived, out.told);
    }
    if (out.failure.ok()) {
        TakenPackNumbers taken = packNumbersInUse(tables);
        numberGroups(groups, taken, packCounter(data.table(TableId::OSV)));
    }
    if (!out.failure.ok()) return out;

    Writer writer(data, hooks, payer, archived, out);
    out.failure = writer.prepare(groups, archivedText);
    for (std::size_t n = 0; n < groups.size() && out.failure.ok(); ++n) {
        if (std::find(groups[n].numbers.begin(), groups[n].numbers.end(), 0) != groups[n].numbers.end())
            out.failure = Status::failed(kNoNumberLeft);
        else
            out.failure = writer.write(n, groups[n], archivedText);
    }
    if (writer.outcomeUnknown() || !archive) return out;
    // Written whole and recorded, the earlier files go.
    if (out.failure.ok()) tell(out.told, archived.told);
    if (Status s = tidyPackFiles(tables, out.told); out.failure.ok()) out.failure = std::move(s);
    return out;
}

}  // namespace ambrel::pack_writer
