#include "pack_writer.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "input_file/input_file.h"
#include "pack_documents.h"
#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"
#include "pack_numbering.h"
#include "pack_plan.h"
#include "pack_statistics.h"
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

// The documents a generation writes, by form in the order of kForms.
using FormDocuments = std::array<std::vector<PackDocument>, kForms.size()>;

// A change the user left pending is posted before its table is read; a
// new record nothing was typed into is dropped, as a move would drop it.
Status settle(Table& table) {
    if (!table.isOpen() || !table.editing()) return Status::done();
    if (table.state() == dataset::State::Insert && !table.modified()) return table.cancel();
    return table.post();
}

Status writeFailed(const fs::path& path, const std::string& reason) {
    return Status::failed(kWriteFailed + "\r" + path.string() + "\r" + reason);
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

// The content a file had before a pack was written over it, to put back
// when the pack is withdrawn; none when there was no file.
struct Replaced {
    fs::path file;
    std::optional<std::string> before;
};

// Reads what a file holds now. False when it is there and cannot be read:
// it could not be put back.
bool readBefore(const fs::path& file, Replaced& out, std::string& why) {
    out.file = file;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) return true;
    if (fs::is_directory(status)) {
        why = fileio::reasonText(EISDIR);
        return false;
    }
    errno = 0;
    auto in = fileio::InputFile::open(file.string());
    if (!in) {
        why = fileio::reasonText(errno != 0 ? errno : EIO);
        return false;
    }
    std::string text(in->size(), '\0');
    for (std::size_t filled = 0; filled < text.size();) {
        const auto got = in->read(text.data() + filled, text.size() - filled);
        if (!got || *got == 0) {
            why = fileio::reasonText(EIO);
            return false;
        }
        filled += *got;
    }
    out.before = std::move(text);
    return true;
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
    // them; on a failure withdraws them. `archivedText`: in the archive,
    // the pack's stored number, which its first file carries.
    Status write(const PackGroup& group, const std::string& archivedText) {
        std::vector<Replaced> replaced;
        Status s = makeFolder();
        for (std::size_t i = 0; s.ok() && i < group.packs.size(); ++i) {
            const std::string numberText =
                archive_ && i == 0 && !archivedText.empty() ? archivedText : std::to_string(group.numbers[i]);
            s = save(*group.packs[i], numberText, replaced);
        }
        // Nothing records the packs before their names are on the disk.
        if (s.ok()) s = syncFolders(replaced);
        if (!s.ok()) return withdrawFiles(replaced, s);

        const int first = group.numbers.front();
        std::vector<Marked> before;
        switch (markPacked(group, first, before, s)) {
            case Recorded::No: return withdrawFiles(replaced, s);
            // The files stay while their documents may be marked as packed
            // in them; if they are not, the next writer gives their numbers
            // again.
            case Recorded::Unknown: unknown_ = true; return s;
            case Recorded::Yes: break;
        }
        if (!archive_)
            if (Status c = setPackCounter(payerTable_, followingPackNumber(group.numbers.back())); !c.ok()) {
                if (payerTable_.editing()) (void)payerTable_.cancel();
                return withdrawGroup(group, replaced, before, c);
            }
        for (std::size_t i = 0; i < group.packs.size(); ++i)
            out_.packs.push_back({replaced[i].file.filename().string(), statisticsLine(*group.packs[i])});
        if (!archive_) out_.registry.push_back({year_, first, group.packs.front()->form});
        if (!s.ok()) return s;
        for (const PlannedPack* pack : group.packs)
            if (Status r = updateRegister(*pack); !r.ok()) return r;
        return Status::done();
    }

    // Whether a failed commit of marks may have reached the tables.
    bool outcomeUnknown() const { return unknown_; }
    // The numbers whose files this run wrote and did not put back as they
    // were.
    const std::set<int>& changed() const { return changed_; }

private:
    Status makeFolder() const {
        std::error_code ec;
        if (fs::is_directory(folder_, ec)) return Status::done();
        if (fs::is_symlink(fs::symlink_status(folder_, ec))) {
            const fs::path target = fs::read_symlink(folder_, ec);
            return writeFailed(folder_, "Папка пачек — ссылка на папку «" + target.string() + "», которой нет.");
        }
        fs::create_directories(folder_, ec);
        if (ec == std::errc::file_exists) return writeFailed(folder_, "Это файл, а не папка.");
        return ec ? writeFailed(folder_, fileio::reasonText(ec)) : Status::done();
    }

    Status save(const PlannedPack& pack, const std::string& numberText, std::vector<Replaced>& replaced) {
        const fs::path file = folder_ / packfile::packFileName(numberText, tables_.noPersonalNumbers());
        Replaced old;
        if (std::string why; !readBefore(file, old, why)) return writeFailed(file, why);
        std::string text;
        for (const std::string& line : {fileHeaderLine(), packLine(payer_, numberText)}) {
            text += line;
            text += packfile::kLineEnd;
        }
        for (const std::string& line : pack.lines) {
            text += line;
            text += packfile::kLineEnd;
        }
        const fileio::WriteResult written = fileio::writeWholeFile(file, text);
        if (!written.ok()) return writeFailed(file, written.reason());
        changed_.insert(numberOf(file));
        replaced.push_back(std::move(old));
        return Status::done();
    }

    // The folders the files were written into: a link leads elsewhere.
    Status syncFolders(const std::vector<Replaced>& replaced) const {
        std::set<fs::path> folders;
        for (const Replaced& file : replaced) {
            int error = 0;
            const fs::path written = fileio::writtenFile(file.file, error);
            folders.insert(error == 0 ? written.parent_path() : folder_);
        }
        for (const fs::path& folder : folders)
            if (!syncPackFolder(folder)) {
                const int error = errno;
                return writeFailed(replaced.back().file, fileio::reasonText(error));
            }
        return Status::done();
    }

    // Files whose packs could not be recorded go, or get back what they
    // held: the next writer gives their numbers again.
    Status withdrawFiles(const std::vector<Replaced>& replaced, Status failure) {
        bool changed = false;
        for (auto file = replaced.rbegin(); file != replaced.rend(); ++file) {
            std::string why;
            if (file->before) {
                const fileio::WriteResult back = fileio::writeWholeFile(file->file, *file->before);
                if (back.ok()) changed_.erase(numberOf(file->file));
                else why = back.reason();
            } else {
                why = removePackFile(file->file);
            }
            changed = changed || why.empty();
            if (!why.empty())
                failure.setMessage(failure.message() + "\rФайл " + file->file.string() +
                                   (file->before ? " не удалось вернуть в прежний вид. " : " не удалось удалить. ") +
                                   why);
        }
        if (changed) (void)syncPackFolder(folder_);
        return failure;
    }

    static int numberOf(const fs::path& file) { return archivedPackNumber(file.stem().string()); }

    // What marks a document as packed, or what it held before.
    struct Marked {
        Value status, pack, year;
    };

    // Whether the tables hold the marks: a commit reported failed may have
    // reached them all the same, or may not be known to have.
    enum class Recorded { Yes, No, Unknown };

    // The working set's documents of saved packs are marked as packed in
    // their first, all of them in one transaction of their file or, on a
    // failure, none; `before` gets what they held. In the archive nothing
    // is marked.
    Recorded markPacked(const PackGroup& group, int number, std::vector<Marked>& before, Status& s) {
        if (archive_) return Recorded::Yes;
        Table& documents = tables_.view(documentView(group.packs.front()->form));
        const dataset::ControlsFrozen frozen(documents);
        // The further packs of a long document are recorded as its own.
        const std::vector<int> further(group.numbers.begin() + 1, group.numbers.end());
        Table& packFiles = tables_.table(TableId::PackFiles);
        dataset::Batch marks(further.empty() ? std::vector<Table*>{&documents} : std::vector<Table*>{&documents, &packFiles});
        s = marks.started();
        if (s.ok())
            s = setMarks(documents, group, [&](const Table& document) {
                before.push_back({document.value(col::CSTATUS), document.value(col::NOMPACH), document.value(col::GODPACH)});
                return Marked{Value::text(kPacked), Value::text(std::to_string(number)), Value::text(year_)};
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
    Status withdrawGroup(const PackGroup& group, const std::vector<Replaced>& replaced,
                         const std::vector<Marked>& before, Status failure) {
        if (Status s = restoreMarks(group, before); !s.ok()) {
            failure.setMessage(failure.message() + "\r" + s.message());
            return failure;
        }
        return withdrawFiles(replaced, failure);
    }

    // In the archive nothing was marked.
    Status restoreMarks(const PackGroup& group, const std::vector<Marked>& before) {
        if (archive_) return Status::done();
        Table& documents = tables_.view(documentView(group.packs.front()->form));
        const dataset::ControlsFrozen frozen(documents);
        dataset::Batch unmarks({&documents});
        std::size_t next = 0;
        Status s = unmarks.started();
        if (s.ok()) s = setMarks(documents, group, [&](const Table&) { return before[next++]; });
        if (s.ok()) s = unmarks.commit();
        return s;
    }

    // Gives each document begun in the group the values `change` returns
    // for it, posting them one by one. The view comes back to the record
    // it showed before the batch is committed or rolled back, which keeps
    // that record current.
    Status setMarks(Table& documents, const PackGroup& group, const std::function<Marked(const Table&)>& change) {
        const dataset::Bookmark back = documents.bookmark();
        Status s;
        for (const PlannedPack* pack : group.packs)
            for (auto document = pack->begun.begin(); s.ok() && document != pack->begun.end(); ++document) {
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
    const NumberHolder holder = packNumbersInUse(tables, packs.value(col::IPACH).asInteger()).holder(number);
    if (holder == NumberHolder::None) return Status::done();
    return Status::failed("Пачку архива нельзя записать под номером " + text + ".\r" + numberInUseText(holder) +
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
    if (out.failure.ok()) out.failure = tidyPackFiles(tables);
    if (out.failure.ok() && !archive) out.failure = supersedeWorkingPacks(tables, earlierPacks(documents));

    // The packs, in groups written as one, with their numbers.
    std::array<std::vector<PlannedPack>, kForms.size()> planned;
    for (std::size_t i = 0; i < kForms.size(); ++i) planned[i] = planPacks(kForms[i], documents[i]);
    std::vector<PackGroup> groups = groupPacks(planned, archive);
    std::string archivedText;
    std::int64_t archivedPack = 0;
    if (out.failure.ok() && archive && !groups.empty()) {
        const Table& packs = data.table(TableId::APach);
        archivedPack = packs.value(col::IPACH).asInteger();
        int number = 0;
        out.failure = firstFileNumber(tables, packs, archivedText, number);
        if (number != 0) groups.front().numbers.push_back(number);
    }
    // An archived pack's files other than the one of its own number are
    // recorded before they are written: whatever a stopped writer leaves of
    // them, the next forming knows to remove.
    std::vector<FileToWrite> files;
    if (out.failure.ok()) {
        TakenPackNumbers taken = packNumbersInUse(tables);
        numberGroups(groups, taken, packCounter(data.table(TableId::OSV)));
        if (archive && !groups.empty())
            for (std::size_t i = archivedText.empty() ? 0 : 1; i < groups.front().numbers.size(); ++i)
                if (groups.front().numbers[i] != 0)
                    files.push_back({groups.front().numbers[i], PackOwner::archive(archivedPack)});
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
    if (writer.outcomeUnknown() || !archive || groups.empty()) return out;
    if (out.failure.ok())
        out.failure = settleArchivedPackFiles(tables, archivedPack,
                                              std::set<int>(groups.front().numbers.begin(), groups.front().numbers.end()));
    // Files recorded and never written, or put back as they were, are not
    // this run's to remove.
    std::set<int> untouched;
    for (const FileToWrite& file : files)
        if (!writer.changed().contains(file.number)) untouched.insert(file.number);
    if (Status s = tidyPackFiles(tables, untouched); out.failure.ok()) out.failure = std::move(s);
    return out;
}

}  // namespace ambrel::pack_writer
