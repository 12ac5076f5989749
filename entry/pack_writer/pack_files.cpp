#include "pack_files.h"

#include <cerrno>
#include <unordered_set>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "pack_file/pack_format.h"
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

constexpr char kHeld = 'H', kWriting = 'W', kSuperseded = 'S';
constexpr char kWorkingSide = 'O', kArchiveSide = 'A';

struct Entry {
    std::int64_t key = 0;  // IPU of its record
    int number = 0;
    PackOwner owner;
    char state = kHeld;
};

FolderSync& folderSync() {
    static FolderSync sync;
    return sync;
}

char letter(const RowRef& row, tables::Column column) {
    const std::string text = row.text(column);
    return text.empty() ? ' ' : text.front();
}

std::vector<Entry> entriesOf(const Table& packFiles) {
    std::vector<Entry> out;
    packFiles.forEach({}, Scope::AllRows, [&](const RowRef& row) {
        const Value owner = row.value(col::NOWNER), number = row.value(col::NFILE);
        out.push_back({row.value(col::IPU).asInteger(), number.isNull() ? 0 : int(number.asInteger()),
                       {letter(row, col::COWNER) == kArchiveSide, owner.isNull() ? 0 : owner.asInteger()},
                       letter(row, col::CSTATE)});
    });
    return out;
}

Value textOf(char c) { return Value::text(std::string(1, c)); }

// The working-set tables of the three forms, also while the archive is shown.
constexpr TableId kWorkingDocuments[] = {TableId::OPU1, TableId::OPU2, TableId::OPU3};

// What the tables say of the packs, read once: the numbers working-set
// documents carry (whatever their status) and the archive's packs.
class Packs {
public:
    explicit Packs(const tables::TableSet& tables) : carried_(kLastPackNumber + 1) {
        for (const TableId id : kWorkingDocuments) {
            const Table& documents = tables.table(id);
            const int pack = documents.columnIndex(col::NOMPACH);
            documents.forEach({}, Scope::AllRows, [&](const RowRef& row) {
                if (const int number = storedPackNumber(row.text(pack))) carried_[std::size_t(number)] = true;
            });
        }
        tables.table(TableId::APach).forEach({}, Scope::AllRows, [&](const RowRef& row) {
            const std::int64_t key = row.value(col::IPACH).asInteger();
            archived_.emplace_back(key, archivedPackNumber(row.text(col::NOMPACH)));
            keys_.insert(key);
        });
    }

    bool carried(int number) const {
        return number >= 1 && number <= kLastPackNumber && carried_[std::size_t(number)];
    }
    // Each archived pack's key and number.
    const std::vector<std::pair<std::int64_t, int>>& archived() const { return archived_; }

    // Whether the pack that a record names is still there.
    bool present(const PackOwner& owner) const {
        return owner.archived ? keys_.contains(owner.key) : carried(int(owner.key));
    }

private:
    std::vector<bool> carried_;
    std::vector<std::pair<std::int64_t, int>> archived_;
    std::unordered_set<std::int64_t> keys_;
};

fs::path fileOf(const tables::TableSet& tables, int number) {
    return packFolder(tables.dataFolder()) / packfile::packFileName(number, tables.noPersonalNumbers());
}

Status notRemoved(const fs::path& file, const std::string& reason) {
    return Status::failed("Ошибка записи файла!\r" + file.string() + "\rФайл не удалось удалить. " + reason);
}

// The changes of the records of pack files that one transaction makes.
struct Changes {
    std::vector<std::int64_t> dropped;
    std::vector<std::pair<std::int64_t, char>> restated;
    std::vector<Entry> added;
    bool empty() const { return dropped.empty() && restated.empty() && added.empty(); }
};

Status required(Status s) { return s.isRefused() ? Status::failed("Запись о файле пачки отклонена.") : s; }

Status addEntry(Table& packFiles, const Entry& entry) {
    Status s = required(packFiles.append());
    if (s.ok()) s = packFiles.setValue(col::NFILE, Value::integer(entry.number));
    if (s.ok()) s = packFiles.setValue(col::COWNER, textOf(entry.owner.archived ? kArchiveSide : kWorkingSide));
    if (s.ok()) s = packFiles.setValue(col::NOWNER, Value::integer(entry.owner.key));
    if (s.ok()) s = packFiles.setValue(col::CSTATE, textOf(entry.state));
    if (s.ok()) s = required(packFiles.post());
    if (!s.ok() && packFiles.editing()) (void)packFiles.cancel();
    return s;
}

Status editEntry(Table& packFiles, std::int64_t key, const std::function<Status()>& change) {
    const dataset::Located at = packFiles.locate(dataset::whereEqual(col::IPU, Value::integer(key)));
    Status s = at.status;
    if (s.ok() && !at.found) s = Status::failed("Запись о файле пачки не найдена.");
    if (s.ok()) s = packFiles.edit();
    if (s.ok()) s = change();
    if (s.ok()) s = required(packFiles.post());
    if (!s.ok() && packFiles.editing()) (void)packFiles.cancel();
    return s;
}

// Makes the changes in the caller's transaction.
Status applyChanges(Table& packFiles, const Changes& changes) {
    for (const auto& [key, state] : changes.restated)
        if (Status s = editEntry(packFiles, key, [&] { return packFiles.setValue(col::CSTATE, textOf(state)); });
            !s.ok())
            return s;
    for (const Entry& entry : changes.added)
        if (Status s = addEntry(packFiles, entry); !s.ok()) return s;
    if (changes.dropped.empty()) return Status::done();
    const std::unordered_set<std::int64_t> dropped(changes.dropped.begin(), changes.dropped.end());
    return packFiles.removeWhere(
        [&](const RowRef& row) { return dropped.contains(row.value(col::IPU).asInteger()); });
}

// The changes as one transaction of their own.
Status commitChanges(Table& packFiles, const Changes& changes) {
    if (changes.empty()) return Status::done();
    Batch batch({&packFiles});
    Status s = batch.started();
    if (s.ok()) s = applyChanges(packFiles, changes);
    if (s.ok()) s = batch.commit();
    return s;
}

Table& packFilesOf(tables::TableSet& tables) { return tables.table(TableId::PackFiles); }

Status opened(const Table& packFiles) {
    return packFiles.isOpen() ? Status::done() : Status::failed("Таблица файлов пачек не открыта.");
}

}  // namespace

fs::path packFolder(const fs::path& dataFolder) { return dataFolder / "EZUL"; }

void setFolderSync(FolderSync sync) { folderSync() = std::move(sync); }

bool syncPackFolder(const fs::path& folder) {
    if (folderSync() ? folderSync()(folder) : fileio::syncToDisk(folder)) return true;
    return errno == EINVAL;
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

TakenPackNumbers packNumbersInUse(const tables::TableSet& tables, std::int64_t except) {
    const Packs packs(tables);
    TakenPackNumbers taken;
    for (const auto& [key, number] : packs.archived())
        if (key != except) taken.take(number, NumberHolder::ArchivedPack);
    for (int number = 1; number <= kLastPackNumber; ++number)
        if (packs.carried(number)) taken.take(number, NumberHolder::WorkingDocuments);
    const Table& packFiles = tables.table(TableId::PackFiles);
    if (!packFiles.isOpen()) return taken;
    for (const Entry& entry : entriesOf(packFiles)) {
        if (entry.owner == PackOwner::archive(except) && except != 0) continue;
        if (entry.state == kHeld && !packs.present(entry.owner)) continue;
        taken.take(entry.number, NumberHolder::PackFile);
    }
    return taken;
}

std::string numberInUseText(NumberHolder holder) {
    switch (holder) {
        case NumberHolder::ArchivedPack: return "Пачка с таким номером уже есть в архиве!";
        case NumberHolder::WorkingDocuments: return "Документы оперативных данных уже записаны в пачку с таким номером!";
        case NumberHolder::PackFile:
            return "Файл пачки с таким номером уже есть в папке EZUL: в нём записаны документы другой пачки!";
        case NumberHolder::None: break;
    }
    return {};
}

Status tidyPackFiles(tables::TableSet& tables, const std::set<int>& neverWritten) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const Packs packs(tables);
    Changes changes;
    std::vector<int> doomed;  // the numbers whose files go
    for (const Entry& entry : entriesOf(packFiles)) {
        switch (entry.state) {
            case kSuperseded:
                doomed.push_back(entry.number);
                changes.dropped.push_back(entry.key);
                break;
            case kWriting:
                if (!neverWritten.contains(entry.number)) doomed.push_back(entry.number);
                changes.dropped.push_back(entry.key);
                break;
            default:
                if (!packs.present(entry.owner)) changes.dropped.push_back(entry.key);
        }
    }
    bool removedAny = false;
    for (const int number : doomed) {
        bool removed = false;
        if (const std::string why = removePackFile(fileOf(tables, number), &removed); !why.empty())
            return notRemoved(fileOf(tables, number), why);
        removedAny = removedAny || removed;
    }
    // The files are gone from the disk before their records are.
    const fs::path folder = packFolder(tables.dataFolder());
    if (removedAny && !syncPackFolder(folder)) {
        const int error = errno;
        return Status::failed("Ошибка записи файла!\r" + folder.string() + "\r" + fileio::reasonText(error));
    }
    return commitChanges(packFiles, changes);
}

Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers) {
    if (numbers.empty()) return Status::done();
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    std::set<int> archived;
    const Packs packs(tables);
    for (const auto& [key, number] : packs.archived()) archived.insert(number);

    Changes changes;
    std::set<int> recorded;
    for (const Entry& entry : entriesOf(packFiles)) {
        recorded.insert(entry.number);
        if (!entry.owner.archived && numbers.contains(int(entry.owner.key)) && entry.state != kSuperseded)
            changes.restated.emplace_back(entry.key, kSuperseded);
    }
    for (const int number : numbers)
        if (!recorded.contains(number) && !archived.contains(number))
            changes.added.push_back({0, number, PackOwner::working(number), kSuperseded});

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
    for (auto& [documents, keys] : marked) {
        if (!s.ok()) break;
        const dataset::ControlsFrozen frozen(*documents);
        const dataset::Bookmark back = documents->bookmark();
        for (const std::int64_t key : keys) {
            const dataset::Located at = documents->locate(dataset::whereEqual(col::IPU, Value::integer(key)));
            s = at.status;
            if (s.ok() && !at.found) s = Status::failed("Документ не найден.");
            if (s.ok()) s = documents->edit();
            if (s.ok()) s = documents->setValue(col::NOMPACH, Value());
            if (s.ok()) s = documents->setValue(col::GODPACH, Value());
            if (s.ok() && documents->text(col::CSTATUS) == "D") s = documents->setValue(col::CSTATUS, Value());
            if (s.ok()) s = documents->post();
            if (!s.ok()) break;
        }
        if (documents->editing()) (void)documents->cancel();
        if (documents->bookmarkValid(back)) (void)documents->gotoBookmark(back);
    }
    if (s.ok()) s = applyChanges(packFiles, changes);
    if (s.ok()) s = batch.commit();
    if (!s.ok()) return s;
    return tidyPackFiles(tables);
}

Status recordFilesToWrite(tables::TableSet& tables, const std::vector<FileToWrite>& files) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    Changes changes;
    for (const FileToWrite& file : files) changes.added.push_back({0, file.number, file.owner, kWriting});
    return commitChanges(packFiles, changes);
}

Status recordHeldFiles(Table& packFiles, const std::vector<int>& numbers, const PackOwner& owner) {
    for (const int number : numbers)
        if (Status s = addEntry(packFiles, {0, number, owner, kHeld}); !s.ok()) return s;
    return Status::done();
}

Status settleArchivedPackFiles(tables::TableSet& tables, std::int64_t pack, const std::set<int>& written) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    Changes changes;
    for (const Entry& entry : entriesOf(packFiles)) {
        if (entry.owner != PackOwner::archive(pack)) continue;
        if (written.contains(entry.number)) {
            if (entry.state != kHeld) changes.restated.emplace_back(entry.key, kHeld);
        } else if (entry.state == kHeld) {
            changes.restated.emplace_back(entry.key, kSuperseded);
        }
    }
    if (Status s = commitChanges(packFiles, changes); !s.ok()) return s;
    return tidyPackFiles(tables);
}

Status handOverPackFiles(Table& packFiles, int number, std::int64_t archivedPack) {
    for (const Entry& entry : entriesOf(packFiles)) {
        if (entry.owner != PackOwner::working(number) || entry.state == kSuperseded) continue;
        Status s = editEntry(packFiles, entry.key, [&] {
            Status f = packFiles.setValue(col::COWNER, textOf(kArchiveSide));
            if (f.ok()) f = packFiles.setValue(col::NOWNER, Value::integer(archivedPack));
            if (f.ok()) f = packFiles.setValue(col::CSTATE, textOf(kHeld));
            return f;
        });
        if (!s.ok()) return s;
    }
    return Status::done();
}

Status keepFileOfFormerNumber(Table& packFiles, const fs::path& folder, int number, std::int64_t archivedPack,
                              bool noPersonalNumbers) {
    if (number == 0) return Status::done();
    for (const Entry& entry : entriesOf(packFiles))
        if (entry.number == number) return Status::done();
    std::error_code ec;
    if (!fs::exists(folder / packfile::packFileName(number, noPersonalNumbers), ec)) return Status::done();
    return addEntry(packFiles, {0, number, PackOwner::archive(archivedPack), kHeld});
}

}  // namespace ambrel::pack_writer
