/*
 * Keeps the pack folder and the record of pack files in step when pack numbers are checked and
 * when packs are written again. Number checks gather three things into one TakenPackNumbers: what
 * the tables say of the packs, the recorded entries, and one listing of the folder. From these
 * they also build the message the user is shown. Superseding working packs and rewriting an
 * archived pack judge each recorded file of the pack, set aside or record the files that are the
 * pack's, and change marks and records in one batch. Files that were set aside are put back when
 * any step fails. The folder-sync function and the pack-file hook are process-wide statics that
 * stay empty until their setters give them a value.
 */
#include "pack_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_owners.h"
#include "pack_file/pack_format.h"
#include "pack_file_record.h"
#include "pack_marks.h"
#include "pack_survey.h"
#include "pack_tidy.h"
#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;
namespace fs = std::filesystem;

using dataset::Batch;
using dataset::RowRef;
using dataset::Scope;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using tables::TableId;

namespace {

// Files set aside to go while their documents' marks are cleared: each is
// renamed, hidden beside where it was, which it can be only where it can
// be removed. The tidy removes it once the record says it goes; until
// then, or on a failure, it is put back.
class GoingFiles {
public:
    // On success the file is renamed to its hidden going name and the pair is remembered. On a
    // failed rename nothing is remembered, and the pack-folder name is reported with errno's
    // reason, so putBack only ever touches files that were actually moved.
    Status setAside(const fs::path& name, const fs::path& written) {
        const fs::path going = goingFileOf(written);
        if (::rename(written.c_str(), going.c_str()) != 0) return notRemoved(name, fileio::reasonText(errno));
        set_.emplace_back(going, written);
        return Status::done();
    }

    // Renames each set-aside file back in the reverse order of setting aside, adding one line to
    // the failure's message for each file that cannot return. It then empties the list, so a
    // second call moves nothing. It always hands back the failure it was given.
    Status putBack(Status failure) {
        for (auto it = set_.rbegin(); it != set_.rend(); ++it)
            if (::rename(it->first.c_str(), it->second.c_str()) != 0)
                failure.setMessage(failure.message() + "\rФайл " + it->second.string() +
                                   " не удалось вернуть на место. " + fileio::reasonText(errno));
        set_.clear();
        return failure;
    }

private:
    // Each pair is (the hidden going path, the written path it came from).
    std::vector<std::pair<fs::path, fs::path>> set_;  // where each waits, and where it was
};

// One sync function for the whole process; while it is empty, syncPackFolder falls back to
// fileio::syncToDisk.
FolderSync& folderSync() {
    static FolderSync sync;
    return sync;
}

// One hook for the whole process; reached calls it only once setPackFileHook has given one.
PackFileHook& packFileHook() {
    static PackFileHook hook;
    return hook;
}

// Picks the message by the entry's state. A held entry of a working pack that is still carried
// names that pack's number. A held entry of an archived pack found in the tables names its stored
// number, with the year left out when it is empty. A held entry whose pack is gone, an OfNoPack
// entry, or any other state falls through to the last message.
std::string heldText(const FileEntry& entry, const Packs& packs) {
    const std::string file = "Файл пачки с таким номером уже есть в папке EZUL: ";
    switch (entry.state) {
        case FileState::Held:
            if (!entry.owner.archived && packs.present(entry.owner))
                return file + "в нём продолжен документ пачки № " + std::to_string(entry.owner.key) +
                       " оперативных данных!";
            if (const Packs::Archived* pack = entry.owner.archived ? packs.find(entry.owner.key) : nullptr)
                return file + "в нём записаны документы пачки архива № " + pack->stored +
                       (pack->year.empty() ? "" : " за " + pack->year + " г.") + "!";
            break;
        case FileState::Superseded:
            return file + "его пачка записана заново или удалена, и он будет удалён при следующем формировании.";
        case FileState::Unreadable: return file + "его не удалось прочитать!";
        default: break;
    }
    return file + "в нём записаны документы, которых в таком виде нет ни в одной пачке оперативных данных или архива!";
}

// The numbers in use, as packNumbersInUse says, from what was read of them.
TakenPackNumbers takenNumbers(const Packs& packs, const std::vector<FileEntry>& entries, const PackFolder& folder,
                              std::int64_t except) {
    // Takes numbers in a fixed order: archived packs other than `except`, then each number from 1
    // to kLastPackNumber that working documents carry, then recorded files, then names in the
    // folder.
    TakenPackNumbers taken;
    for (const Packs::Archived& pack : packs.archived())
        if (pack.key != except) taken.take(pack.number, NumberHolder::ArchivedPack);
    for (int number = 1; number <= kLastPackNumber; ++number)
        if (packs.carried(number)) taken.take(number, NumberHolder::WorkingDocuments);
    // The files of the pack left out are its own to take.
    std::set<int> excepted;
    // The excepted numbers are the left-out pack's own number and every number its records name.
    // For example, with except 42 being archived pack 17 and records of files 17 and 18, neither
    // number is taken as a pack file, and 17 is not taken as an archived pack either.
    if (const Packs::Archived* pack = except != 0 ? packs.find(except) : nullptr) excepted.insert(pack->number);
    for (const FileEntry& entry : entries)
        if (except != 0 && entry.owner == PackOwner::archive(except)) excepted.insert(entry.number);
    for (const FileEntry& entry : entries)
        if (!excepted.contains(entry.number)) taken.take(entry.number, NumberHolder::PackFile);
    // A name no record knows (no file of ours, or one not yet read) is in
    // use while it is there.
    for (const auto& [number, name] : folder.names)
        if (folder.inUse(number) && !excepted.contains(number)) taken.take(number, NumberHolder::PackFile);
    return taken;
}

// An entry as it is to be recorded now.
FileEntry restated(FileEntry entry, FileState state, const FileStamp& stamp) {
    // Works on a copy of the entry. Marking an entry OfNoPack also clears its owner, so the record
    // no longer names any pack.
    entry.state = state;
    entry.stamp = stamp;
    if (state == FileState::OfNoPack) entry.owner = {};
    return entry;
}

}  // namespace

fs::path packFolder(const fs::path& dataFolder) { return dataFolder / "EZUL"; }

// The message is three parts joined by "\r": the header, the path and the reason.
Status writeFailed(const fs::path& path, const std::string& reason) {
    return Status::failed("Ошибка записи файла!\r" + path.string() + "\r" + reason);
}

void setFolderSync(FolderSync sync) { folderSync() = std::move(sync); }

// A failure that leaves errno at EINVAL still counts as synced.
bool syncPackFolder(const fs::path& folder) {
    if (folderSync() ? folderSync()(folder) : fileio::syncToDisk(folder)) return true;
    return errno == EINVAL;
}

void setPackFileHook(PackFileHook hook) { packFileHook() = std::move(hook); }

// Without a hook this does nothing.
void reached(PackFileMoment moment, const fs::path& name) {
    if (packFileHook()) packFileHook()(moment, name);
}

// fs::status follows links, while fs::symlink_status looks at the link itself. A link to a file or
// to nothing is refused with its target named, and any other non-folder is refused. An existing
// folder, or a link to one, is accepted. Anything else is created together with its parents.
Status readyPackFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // This is checked before creation, so a link to nothing is reported instead of being handed to
    // create_directories.
    if (fs::is_symlink(fs::symlink_status(folder, ec)) && !fs::is_directory(status)) {
        const fs::path target = fs::read_symlink(folder, ec);
        return writeFailed(folder, fs::exists(status)
                                       ? "Папка пачек — ссылка на файл «" + target.string() + "», а не на папку."
                                       : "Папка пачек — ссылка на папку «" + target.string() + "», которой нет.");
    }
    if (fs::exists(status) && !fs::is_directory(status)) return writeFailed(folder, "Это файл, а не папка.");
    if (fs::exists(status)) return Status::done();
    fs::create_directories(folder, ec);
    return ec ? writeFailed(folder, fileio::reasonText(ec)) : Status::done();
}

// Reads the tables, the record and the folder anew on each call.
TakenPackNumbers packNumbersInUse(const tables::TableSet& tables, std::int64_t except) {
    return takenNumbers(Packs(tables), recordedEntries(tables), listPackFolder(tables), except);
}

// A free number gives an empty result. For a pack file, the message comes from the first recorded
// entry of that number that is not the excepted pack's.
NumberInUse numberInUse(const tables::TableSet& tables, int number, std::int64_t except) {
    const Packs packs(tables);
    const std::vector<FileEntry> entries = recordedEntries(tables);
    switch (const NumberHolder holder = takenNumbers(packs, entries, listPackFolder(tables), except).holder(number)) {
        case NumberHolder::None: return {};
        case NumberHolder::ArchivedPack: return {holder, "Пачка с таким номером уже есть в архиве!"};
        case NumberHolder::WorkingDocuments:
            return {holder, "Документы оперативных данных уже записаны в пачку с таким номером!"};
        case NumberHolder::PackFile: break;
    }
    for (const FileEntry& entry : entries)
        if (entry.number == number && !(except != 0 && entry.owner == PackOwner::archive(except)))
            return {NumberHolder::PackFile, heldText(entry, packs)};
    // A number taken only by a name in the folder has no entry, so a made-up OfNoPack entry
    // selects heldText's last message.
    return {NumberHolder::PackFile, heldText({0, number, {}, FileState::OfNoPack, {}}, packs)};
}

// Lists each number whose name folder.inUse reports and that ownerOfNumber gives to a pack,
// skipping those with a Held record of that same owner. The list is empty when every such number
// is held.
std::string packsOverOthersFiles(tables::TableSet& tables) {
    // What a load brought is weighed against the files first: a file of
    // the earlier version written from the very documents loaded is theirs.
    (void)surveyPackFiles(tables);
    const Packs packs(tables);
    const std::vector<FileEntry> entries = recordedEntries(tables);
    const PackFolder folder = listPackFolder(tables);
    std::string listed;
    for (const auto& [number, name] : folder.names) {
        PackOwner owner;
        if (!folder.inUse(number) || !packs.ownerOfNumber(number, owner)) continue;
        bool unread = false, held = false;
        for (const FileEntry& entry : entries) {
            if (entry.number != number) continue;
            // `held` needs both a Held state and the same owner. `unread` is set by any Unreadable
            // entry of the number, whatever its owner.
            held = held || (entry.state == FileState::Held && entry.owner == owner);
            unread = unread || entry.state == FileState::Unreadable;
        }
        if (held) continue;
        const Packs::Archived* pack = owner.archived ? packs.find(owner.key) : nullptr;
        listed += "\r" + (pack ? "пачка архива № " + pack->stored + (pack->year.empty() ? "" : " за " + pack->year + " г.")
                                : "пачка № " + std::to_string(number) + " оперативных данных") +
                  ": " + packfile::packFileName(number, tables.noPersonalNumbers()) +
                  (unread ? " (прочитать его не удалось)" : "");
    }
    if (listed.empty()) return {};
    return "Номера загруженных пачек совпадают с номерами файлов папки EZUL, в которых записаны не их документы:" +
           listed +
           "\rЭти файлы не будут ни записаны поверх, ни удалены: пачка архива под таким номером не будет "
           "сформирована, пока файл не убран из папки EZUL или пачке не дан другой номер, а документы "
           "оперативных данных будут записаны в пачки под другими номерами.";
}

// True only when the file is the number's folder name (an error counts as a different file), no
// archived pack or working document uses the number, and every entry of the number is OfNoPack. A
// number with no entries at all also gives true.
bool isFileOfNoPack(const tables::TableSet& tables, int number, const fs::path& file) {
    std::error_code ec;
    if (!fs::equivalent(file, fileOf(tables, number), ec)) return false;
    const Packs packs(tables);
    if (packs.archivedNumber(number) || packs.carried(number)) return false;
    for (const FileEntry& entry : recordedEntries(tables))
        if (entry.number == number && entry.state != FileState::OfNoPack) return false;
    return true;
}

// Every OfNoPack entry of the number becomes Held by the archived pack, stamped from `bytes`. At
// the first failure it returns, and earlier restatements stay in the caller's transaction.
Status adoptFileOfNoPack(Table& packFiles, int number, std::int64_t pack, std::string_view bytes) {
    for (FileEntry entry : entriesOf(packFiles)) {
        if (entry.number != number || entry.state != FileState::OfNoPack) continue;
        entry.state = FileState::Held;
        entry.owner = PackOwner::archive(pack);
        entry.stamp = stampOf(bytes);
        if (Status s = restateEntry(packFiles, entry); !s.ok()) return s;
    }
    return Status::done();
}

Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers, FileOwners& owners,
                             std::string& told) {
    // An empty set reads nothing, changes nothing and runs no tidy.
    if (numbers.empty()) return Status::done();
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const PackFolder folder = listPackFolder(tables);

    // Each of the packs' files is weighed: it goes only while it is its
    // pack's, and it is set aside first, which tells that it can go.
    GoingFiles going;
    FileChanges changes;
    std::string kept;
    // Only Held entries of working packs whose number is in the set are weighed.
    for (const FileEntry& entry : entriesOf(packFiles)) {
        if (entry.owner.archived || !numbers.contains(int(entry.owner.key)) || entry.state != FileState::Held) continue;
        const fs::path name = fileOf(tables, entry.number);
        // A name that is not a regular file judges as the default, Absent, so its entry is simply
        // dropped.
        const Judgement judged = folder.isFile(entry.number)
                                     ? judgeFile(folder.find(entry.number)->written, entry.stamp, entry.owner, owners)
                                     : Judgement{};
        switch (judged.kind) {
            case Judgement::Kind::Absent: changes.dropped.push_back(entry.key); break;
            // Files already set aside go back, and neither the record nor the marks change.
            case Judgement::Kind::Unreadable: return going.putBack(unreadable(name, judged.why));
            case Judgement::Kind::NotOurs:
                changes.restated.push_back(restated(entry, FileState::OfNoPack, {}));
                tell(kept, keptText(name, judged.why));
                break;
            case Judgement::Kind::Ours:
                // Because files are set aside before any table is touched, a failure here leaves
                // the tables as they were.
                if (Status s = going.setAside(name, folder.find(entry.number)->written); !s.ok()) return going.putBack(s);
                changes.restated.push_back(restated(entry, FileState::Superseded, judged.stamp));
                break;
        }
    }

    // The documents that carry the numbers, by table.
    std::vector<Table*> batchTables;
    std::vector<std::pair<Table*, std::vector<std::int64_t>>> marked;
    // Scans every row of the three working tables and keeps the IPU of each row whose stored
    // NOMPACH number is in the set. Tables with no such row stay out of the batch.
    for (const TableId id : kWorkingDocuments) {
        Table& documents = tables.table(id);
        std::vector<std::int64_t> keys;
        const int pack = documents.columnIndex(col::NOMPACH), key = documents.columnIndex(col::IPU);
        documents.forEach({}, Scope::AllRows, [&](const RowRef& row) {
            if (numbers.contains(storedPackNumber(row.text(pack)))) keys.push_back(row.value(key).asInteger());
        });
        if (keys.empty()) continue;
        batchTables.push_back(&documents);
        marked.emplace_back(&documents, std::move(keys));
    }
    // The table of pack files is always in the batch, last.
    batchTables.push_back(&packFiles);

    // Each step runs only while the ones before it succeeded; leftPack clears the marks of the
    // collected rows.
    Batch batch(batchTables);
    Status s = batch.started();
    for (auto& [documents, keys] : marked)
        if (s.ok()) s = setPackMarks(*documents, keys, leftPack);
    if (s.ok()) s = applyChanges(packFiles, changes);
    if (s.ok()) s = batch.commit();
    // A commit that may have reached the tables leaves the files set aside
    // for the tidy, which knows from the record where they go.
    if (!s.ok() && !batch.savedDespiteFailure()) return batch.outcomeUnknown() ? s : going.putBack(s);
    // The kept files are told only after the commit, so the user hears of no record that did not
    // stick.
    tell(told, kept);
    // The tidy removes the files that are now recorded superseded, and its status is the result.
    return tidyPackFiles(tables, told);
}

Status readArchivedPackFiles(tables::TableSet& tables, std::int64_t pack, int own, FileOwners& owners,
                             ArchivedPackFiles& files, std::string& told) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const PackFolder folder = listPackFolder(tables);
    const PackOwner owner = PackOwner::archive(pack);
    // The output is reset up front, so an early return leaves no earlier call's changes in it.
    files = {pack, {}, {}, {}};
    FileChanges kept;  // recorded at once: the number is not written
    std::string keptTold;
    bool ownIsOurs = false;
    for (const FileEntry& entry : entriesOf(packFiles)) {
        if (entry.owner != owner || entry.state != FileState::Held) continue;
        const fs::path name = fileOf(tables, entry.number);
        const Judgement judged = folder.isFile(entry.number)
                                     ? judgeFile(folder.find(entry.number)->written, entry.stamp, owner, owners)
                                     : Judgement{};
        switch (judged.kind) {
            case Judgement::Kind::Absent: files.changes.dropped.push_back(entry.key); break;
            case Judgement::Kind::Unreadable: return unreadable(name, judged.why);
            case Judgement::Kind::NotOurs:
                (entry.number == own ? kept : files.changes).restated.push_back(restated(entry, FileState::OfNoPack, {}));
                tell(keptTold, keptText(name, judged.why));
                break;
            case Judgement::Kind::Ours:
                files.changes.restated.push_back(restated(entry, FileState::Superseded, judged.stamp));
                if (entry.number == own) {
                    ownIsOurs = true;
                    files.ownStamp = judged.stamp;
                }
                break;
        }
    }
    // Its own number may name no file, or its own: anything else there is
    // not written over.
    if (own != 0 && folder.inUse(own) && !ownIsOurs) {
        Status refused = writeFailed(fileOf(tables, own), kNotWrittenOver);
        if (folder.isFile(own))
            if (const Judgement judged = judgeFile(folder.find(own)->written, {}, owner, owners);
                judged.kind == Judgement::Kind::Unreadable)
                refused = unreadable(fileOf(tables, own), judged.why);
        if (Status s = commitChanges(packFiles, kept); !s.ok()) return s;
        tell(told, keptTold);
        return refused;
    }
    // On success the message waits in files.told until the pack is written.
    files.told = keptTold;
    return Status::done();
}

// The earlier files' changes go first. Then each written file gets a new Held entry with key 0. At
// the first failure it returns, and whatever was applied stays in the caller's transaction.
Status settleArchivedPack(Table& packFiles, const ArchivedPackFiles& earlier, const std::vector<WrittenFile>& written) {
    if (Status s = applyChanges(packFiles, earlier.changes); !s.ok()) return s;
    for (const WrittenFile& file : written)
        if (Status s = addEntry(packFiles, {0, file.number, PackOwner::archive(earlier.pack), FileState::Held, file.stamp});
            !s.ok())
            return s;
    return Status::done();
}

// Each Held entry of the working pack moves to the archived pack, keeping its number, state and
// stamp; other entries are left as they are.
Status handOverPackFiles(Table& packFiles, int number, std::int64_t archivedPack) {
    for (FileEntry entry : entriesOf(packFiles)) {
        if (entry.owner != PackOwner::working(number) || entry.state != FileState::Held) continue;
        entry.owner = PackOwner::archive(archivedPack);
        if (Status s = restateEntry(packFiles, entry); !s.ok()) return s;
    }
    return Status::done();
}

}  // namespace ambrel::pack_writer
