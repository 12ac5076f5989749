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
    struct Outcome {
        Status status;
        bool ours = false;  // nothing but its pack's documents, or nothing there
    };

    Outcome setAside(const tables::TableSet& tables, FileOwners& owners, int number, const PackOwner& pack) {
        int error = 0;
        const fs::path file = fileio::writtenFile(fileOf(tables, number), error);
        if (error != 0) return {notRemoved(fileOf(tables, number), fileio::reasonText(error))};
        if (!present(file)) return {Status::done(), true};
        // A name that is no file (a folder, say) is no pack's file.
        if (struct stat st {}; ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return {Status::done(), false};
        std::string text, why;
        if (!readWhole(file, text, why)) return {unreadable(file, why)};
        if (!owners.shareOf(text, [&](const PackOwner& o) { return o == pack; }).pack(false))
            return {Status::done(), false};
        const fs::path going = goingFileOf(file);
        if (::rename(file.c_str(), going.c_str()) != 0)
            return {notRemoved(fileOf(tables, number), fileio::reasonText(errno))};
        set_.emplace_back(going, file);
        return {Status::done(), true};
    }

    Status putBack(Status failure) {
        for (auto it = set_.rbegin(); it != set_.rend(); ++it)
            if (::rename(it->first.c_str(), it->second.c_str()) != 0)
                failure.setMessage(failure.message() + "\rФайл " + it->second.string() +
                                   " не удалось вернуть на место. " + fileio::reasonText(errno));
        set_.clear();
        return failure;
    }

private:
    std::vector<std::pair<fs::path, fs::path>> set_;  // where each waits, and where it was
};

FolderSync& folderSync() {
    static FolderSync sync;
    return sync;
}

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
        case FileState::Writing:
        case FileState::Superseded:
        case FileState::Replacing:
        case FileState::Creating:
            return file + "он остался от прерванного формирования и будет удалён при следующем формировании.";
        default: break;
    }
    return file + "в нём записаны документы, которых нет ни в оперативных данных, ни в архиве!";
}

// The numbers in use, as packNumbersInUse says, from what was read of them.
TakenPackNumbers takenNumbers(const tables::TableSet& tables, const Packs& packs, const std::vector<FileEntry>& entries,
                              std::int64_t except) {
    TakenPackNumbers taken;
    for (const Packs::Archived& pack : packs.archived())
        if (pack.key != except) taken.take(pack.number, NumberHolder::ArchivedPack);
    for (int number = 1; number <= kLastPackNumber; ++number)
        if (packs.carried(number)) taken.take(number, NumberHolder::WorkingDocuments);
    // The files of the pack left out are its own to take.
    std::set<int> excepted;
    if (const Packs::Archived* pack = except != 0 ? packs.find(except) : nullptr) excepted.insert(pack->number);
    for (const FileEntry& entry : entries)
        if (except != 0 && entry.owner == PackOwner::archive(except)) excepted.insert(entry.number);
    for (const FileEntry& entry : entries)
        if (!excepted.contains(entry.number)) taken.take(entry.number, NumberHolder::PackFile);
    // A name no record knows (no file, or one that could not be read) is
    // in use while it is there.
    for (const int number : packNamesIn(packFolder(tables.dataFolder()), tables.noPersonalNumbers()))
        if (!excepted.contains(number)) taken.take(number, NumberHolder::PackFile);
    return taken;
}

}  // namespace

fs::path packFolder(const fs::path& dataFolder) { return dataFolder / "EZUL"; }

Status writeFailed(const fs::path& path, const std::string& reason) {
    return Status::failed("Ошибка записи файла!\r" + path.string() + "\r" + reason);
}

void setFolderSync(FolderSync sync) { folderSync() = std::move(sync); }

bool syncPackFolder(const fs::path& folder) {
    if (folderSync() ? folderSync()(folder) : fileio::syncToDisk(folder)) return true;
    return errno == EINVAL;
}

Status readyPackFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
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

std::string removePackFile(const fs::path& file, bool* removed) {
    int error = 0;
    const fs::path written = fileio::writtenFile(file, error);
    if (error != 0) return fileio::reasonText(error);
    std::error_code ec;
    const bool gone = fs::remove(written, ec);
    if (removed) *removed = gone;
    return ec ? fileio::reasonText(ec) : std::string();
}

std::set<int> packFilesIn(const fs::path& folder, bool noPersonalNumbers) {
    return numbersIn(folder, [&](const dirent& entry) {
        const int number = numberOfName(entry.d_name, noPersonalNumbers);
        if (number == 0 || entry.d_type == DT_DIR) return 0;
        if (entry.d_type == DT_REG) return number;
        // A link counts by what it names.
        struct stat named {};
        return ::stat((folder / entry.d_name).c_str(), &named) == 0 && S_ISREG(named.st_mode) ? number : 0;
    });
}

TakenPackNumbers packNumbersInUse(const tables::TableSet& tables, std::int64_t except) {
    return takenNumbers(tables, Packs(tables), recordedEntries(tables), except);
}

NumberInUse numberInUse(const tables::TableSet& tables, int number, std::int64_t except) {
    const Packs packs(tables);
    const std::vector<FileEntry> entries = recordedEntries(tables);
    switch (const NumberHolder holder = takenNumbers(tables, packs, entries, except).holder(number)) {
        case NumberHolder::None: return {};
        case NumberHolder::ArchivedPack: return {holder, "Пачка с таким номером уже есть в архиве!"};
        case NumberHolder::WorkingDocuments:
            return {holder, "Документы оперативных данных уже записаны в пачку с таким номером!"};
        case NumberHolder::PackFile: break;
    }
    for (const FileEntry& entry : entries)
        if (entry.number == number && !(except != 0 && entry.owner == PackOwner::archive(except)))
            return {NumberHolder::PackFile, heldText(entry, packs)};
    return {NumberHolder::PackFile, heldText({0, number, {}, FileState::OfNoPack}, packs)};
}

std::string packsOverOthersFiles(const tables::TableSet& tables) {
    const Packs packs(tables);
    FileOwners owners(tables);
    std::string listed;
    for (const int number : packFilesIn(packFolder(tables.dataFolder()), tables.noPersonalNumbers())) {
        PackOwner owner;
        if (!packs.ownerOfNumber(number, owner)) continue;
        const fs::path file = fileOf(tables, number);
        std::string text, why;
        if (readWhole(file, text, why) &&
            owners.shareOf(text, [&](const PackOwner& o) { return o == owner; }).pack(false))
            continue;
        const Packs::Archived* pack = owner.archived ? packs.find(owner.key) : nullptr;
        listed += "\r" + (pack ? "пачка архива № " + pack->stored + (pack->year.empty() ? "" : " за " + pack->year + " г.")
                                : "пачка № " + std::to_string(number) + " оперативных данных") +
                  ": " + file.filename().string() + (why.empty() ? "" : " (прочитать не удалось: " + why + ")");
    }
    if (listed.empty()) return {};
    return "Номера загруженных пачек совпадают с номерами файлов папки EZUL, в которых записаны не их документы:" +
           listed +
           "\rЭти файлы не будут ни записаны поверх, ни удалены: пачка архива под таким номером не будет "
           "сформирована, пока файл не убран из папки EZUL или пачке не дан другой номер, а документы "
           "оперативных данных будут записаны в пачки под другими номерами.";
}

bool isFileOfNoPack(const tables::TableSet& tables, int number, const fs::path& file) {
    std::error_code ec;
    if (!fs::equivalent(file, fileOf(tables, number), ec)) return false;
    const Packs packs(tables);
    if (packs.archivedNumber(number) || packs.carried(number)) return false;
    for (const FileEntry& entry : recordedEntries(tables))
        if (entry.number == number && entry.state != FileState::OfNoPack) return false;
    return true;
}

Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers, FileOwners& owners) {
    if (numbers.empty()) return Status::done();
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const Packs packs(tables);

    // The packs' files: their further packs' as recorded, and each own
    // number's unless an archived pack carries it.
    std::vector<std::pair<int, FileEntry>> files;  // pack, and the file's record (key 0: none yet)
    for (const FileEntry& entry : entriesOf(packFiles))
        if (!entry.owner.archived && numbers.contains(int(entry.owner.key)) && entry.state == FileState::Held)
            files.emplace_back(int(entry.owner.key), entry);
    std::set<int> recorded;
    for (const FileEntry& entry : entriesOf(packFiles)) recorded.insert(entry.number);
    for (const int number : numbers)
        if (!recorded.contains(number) && !packs.archivedNumber(number))
            files.emplace_back(number, FileEntry{0, number, PackOwner::working(number), FileState::Superseded});

    // Each file is read: it goes only when it holds nothing but documents
    // of its pack, and it is set aside first, which tells that it can go.
    // Another's file stays where it is, unrecorded, for the survey.
    GoingFiles going;
    FileChanges changes;
    for (const auto& [pack, entry] : files) {
        const GoingFiles::Outcome set = going.setAside(tables, owners, entry.number, PackOwner::working(pack));
        if (!set.status.ok()) return going.putBack(set.status);
        const FileState state = set.ours ? FileState::Superseded : FileState::OfNoPack;
        if (entry.key == 0) changes.added.push_back({0, entry.number, set.ours ? entry.owner : PackOwner{}, state});
        else changes.restated.emplace_back(entry.key, state);
    }

    // The documents that carry the numbers, by table.
    std::vector<Table*> batchTables;
    std::vector<std::pair<Table*, std::vector<std::int64_t>>> marked;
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
    batchTables.push_back(&packFiles);

    Batch batch(batchTables);
    Status s = batch.started();
    for (auto& [documents, keys] : marked)
        if (s.ok()) s = setPackMarks(*documents, keys, leftPack);
    if (s.ok()) s = applyChanges(packFiles, changes);
    if (s.ok()) s = batch.commit();
    // A commit that may have reached the tables leaves the files set aside
    // for the tidy, which knows from the record where they go.
    if (!s.ok() && !batch.savedDespiteFailure()) return batch.outcomeUnknown() ? s : going.putBack(s);
    return tidyPackFiles(tables);
}

Status recordFilesToWrite(tables::TableSet& tables, const ArchivedPackFiles& files) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const PackOwner owner = PackOwner::archive(files.pack);
    FileChanges changes;
    for (const int number : files.parts) changes.added.push_back({0, number, owner, FileState::Writing});
    if (files.own != 0) {
        // What the own file holds is read: only the pack's own documents
        // are written over, and they are on the disk beside it before the
        // record says it may be.
        const fs::path own = fileOf(tables, files.own);
        std::error_code ec;
        const bool there = fs::exists(own, ec);
        if (there) {
            std::string before, why;
            if (!readWhole(own, before, why)) return unreadable(own, why);
            if (!FileOwners(tables).shareOf(before, [&](const PackOwner& o) { return o == owner; }).pack(false))
                return writeFailed(own, kNotWrittenOver);
            const fileio::WriteResult kept = fileio::writeWholeFile(keptFileOf(tables, files.own), before);
            if (!kept.ok()) return writeFailed(keptFileOf(tables, files.own), kept.reason());
            const fs::path folder = packFolder(tables.dataFolder());
            if (!syncPackFolder(folder)) return syncFailed(folder);
        }
        changes.added.push_back({0, files.own, owner, there ? FileState::Replacing : FileState::Creating});
    }
    Status s = commitChanges(packFiles, changes);
    std::error_code ec;
    if (!s.ok() && files.own != 0) fs::remove(keptFileOf(tables, files.own), ec);
    return s;
}

Status recordHeldFiles(Table& packFiles, const std::vector<int>& numbers, const PackOwner& owner) {
    for (const int number : numbers)
        if (Status s = addEntry(packFiles, {0, number, owner, FileState::Held}); !s.ok()) return s;
    return Status::done();
}

Status settleArchivedPack(Table& packFiles, std::int64_t pack, const std::set<int>& written) {
    FileChanges changes;
    for (const FileEntry& entry : entriesOf(packFiles)) {
        if (entry.owner != PackOwner::archive(pack)) continue;
        if (entry.state == FileState::Replacing || entry.state == FileState::Creating) changes.dropped.push_back(entry.key);
        else if (written.contains(entry.number)) {
            if (entry.state != FileState::Held) changes.restated.emplace_back(entry.key, FileState::Held);
        } else if (entry.state == FileState::Held) {
            changes.restated.emplace_back(entry.key, FileState::Superseded);
        }
    }
    return applyChanges(packFiles, changes);
}

Status handOverPackFiles(Table& packFiles, int number, std::int64_t archivedPack) {
    for (const FileEntry& entry : entriesOf(packFiles)) {
        if (entry.owner != PackOwner::working(number) || entry.state != FileState::Held) continue;
        Status s = restateOwner(packFiles, entry.key, PackOwner::archive(archivedPack));
        if (!s.ok()) return s;
    }
    return Status::done();
}

Status keepFileOfFormerNumber(Table& packFiles, const fs::path& folder, int number, std::int64_t archivedPack,
                              bool noPersonalNumbers) {
    if (number == 0) return Status::done();
    for (const FileEntry& entry : entriesOf(packFiles))
        if (entry.number == number) return Status::done();
    std::error_code ec;
    if (!fs::exists(folder / packfile::packFileName(number, noPersonalNumbers), ec)) return Status::done();
    return addEntry(packFiles, {0, number, PackOwner::archive(archivedPack), FileState::Held});
}

}  // namespace ambrel::pack_writer
