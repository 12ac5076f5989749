#include "pack_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <map>
#include <unordered_set>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_owners.h"
#include "input_file/input_file.h"
#include "pack_file/pack_format.h"
#include "pack_marks.h"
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

// The states of a record.
constexpr char kHeld = 'H', kOfNoPack = 'F', kWriting = 'W', kSuperseded = 'S';
// An archived pack's own file being written again: what it held is kept
// beside it (Replacing), or it was not there (Creating).
constexpr char kReplacing = 'B', kCreating = 'N';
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
            const int number = archivedPackNumber(row.text(col::NOMPACH));
            archived_.push_back({key, number, row.text(col::NOMPACH), row.text(col::GODPACH)});
            keys_.insert(key);
            numbers_.insert(number);
        });
    }

    struct Archived {
        std::int64_t key;
        int number;
        std::string stored, year;  // NOMPACH and GODPACH as stored
    };

    bool carried(int number) const {
        return number >= 1 && number <= kLastPackNumber && carried_[std::size_t(number)];
    }
    const std::vector<Archived>& archived() const { return archived_; }
    // Whether an archived pack's own number is this.
    bool archivedNumber(int number) const { return numbers_.contains(number); }
    const Archived* find(std::int64_t pack) const {
        for (const Archived& a : archived_)
            if (a.key == pack) return &a;
        return nullptr;
    }

    // Whether the pack that a record names is still there.
    bool present(const PackOwner& owner) const {
        return owner.archived ? keys_.contains(owner.key) : carried(int(owner.key));
    }

private:
    std::vector<bool> carried_;
    std::vector<Archived> archived_;
    std::unordered_set<std::int64_t> keys_;
    std::set<int> numbers_;
};

fs::path fileOf(const tables::TableSet& tables, int number) {
    return packFolder(tables.dataFolder()) / packfile::packFileName(number, tables.noPersonalNumbers());
}

// Where an archived pack's own file keeps what it held while it is written
// again: hidden beside it.
constexpr std::string_view kKeptSuffix = ".before";
fs::path keptFileOf(const tables::TableSet& tables, int number) {
    return packFolder(tables.dataFolder()) /
           ("." + packfile::packFileName(number, tables.noPersonalNumbers()) + std::string(kKeptSuffix));
}

Status notRemoved(const fs::path& file, const std::string& reason) {
    return writeFailed(file, "Файл не удалось удалить. " + reason);
}

// The number a name of the pack folder stands for, as the writer names its
// files ("00017" and the extension after `prefix`, before `suffix`); 0 for
// any other name.
int numberOfName(std::string_view name, bool noPersonalNumbers, std::string_view prefix = {},
                 std::string_view suffix = {}) {
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::string extension = noPersonalNumbers ? ".ver" : ".txt";
    constexpr std::size_t kDigits = 5;
    if (name.size() != kDigits + extension.size() || !name.ends_with(extension)) return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + kDigits, number);
    return error == std::errc() && end == name.data() + kDigits && number >= 1 ? number : 0;
}

// The names of a folder that stand for numbers.
std::set<int> numbersIn(const fs::path& folder, const std::function<int(const dirent&)>& numberOf) {
    std::set<int> out;
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) return out;
    while (const dirent* entry = ::readdir(entries))
        if (const int number = numberOf(*entry)) out.insert(number);
    ::closedir(entries);
    return out;
}

std::set<int> keptFilesIn(const tables::TableSet& tables) {
    const bool noPersonalNumbers = tables.noPersonalNumbers();
    return numbersIn(packFolder(tables.dataFolder()), [&](const dirent& entry) {
        return numberOfName(entry.d_name, noPersonalNumbers, ".", kKeptSuffix);
    });
}

// A whole file's content; false, with why, when it cannot be read.
bool readWhole(const fs::path& file, std::string& text, std::string& why) {
    errno = 0;
    auto in = fileio::InputFile::open(file.string());
    if (!in) {
        why = fileio::reasonText(errno != 0 ? errno : EIO);
        return false;
    }
    text.assign(in->size(), '\0');
    for (std::size_t filled = 0; filled < text.size();) {
        const auto got = in->read(text.data() + filled, text.size() - filled);
        if (!got || *got == 0) {
            why = fileio::reasonText(EIO);
            return false;
        }
        filled += *got;
    }
    return true;
}

// Whether a file can be made in the folder, and so removed from it: the
// system's error number, 0 when it can. A file of no name where the file system has them, which
// nothing can leave behind; else a hidden one removed at once, whose name
// the sweep of killed writers' temporary files takes should it stay.
int folderTakesFiles(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return ::close(fd), 0;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path probe = folder / (".probe." + std::to_string((::getpid() + attempt) % 1000000) + ".tmp");
        fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return errno;
        ::close(fd);
        return ::unlink(probe.c_str()) == 0 ? 0 : errno;
    }
    return EEXIST;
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

Status syncFailed(const fs::path& folder) {
    const int error = errno;
    return writeFailed(folder, fileio::reasonText(error));
}

// What a record says of its file, in the words of a refusal.
std::string heldText(const Entry& entry, const Packs& packs) {
    const std::string file = "Файл пачки с таким номером уже есть в папке EZUL: ";
    switch (entry.state) {
        case kHeld:
            if (!entry.owner.archived && packs.present(entry.owner))
                return file + "в нём продолжен документ пачки № " + std::to_string(entry.owner.key) +
                       " оперативных данных!";
            if (const Packs::Archived* pack = entry.owner.archived ? packs.find(entry.owner.key) : nullptr)
                return file + "в нём записаны документы пачки архива № " + pack->stored +
                       (pack->year.empty() ? "" : " за " + pack->year + " г.") + "!";
            break;
        case kWriting:
        case kSuperseded:
        case kReplacing:
        case kCreating:
            return file + "он остался от прерванного формирования и будет удалён при следующем формировании.";
        default: break;
    }
    return file + "в нём записаны документы, которых нет ни в оперативных данных, ни в архиве!";
}

std::vector<Entry> recordedEntries(const tables::TableSet& tables) {
    const Table& packFiles = tables.table(TableId::PackFiles);
    return packFiles.isOpen() ? entriesOf(packFiles) : std::vector<Entry>{};
}

// The numbers in use, as packNumbersInUse says, from what was read of them.
TakenPackNumbers takenNumbers(const Packs& packs, const std::vector<Entry>& entries, std::int64_t except) {
    TakenPackNumbers taken;
    for (const Packs::Archived& pack : packs.archived())
        if (pack.key != except) taken.take(pack.number, NumberHolder::ArchivedPack);
    for (int number = 1; number <= kLastPackNumber; ++number)
        if (packs.carried(number)) taken.take(number, NumberHolder::WorkingDocuments);
    // The files of the pack left out are its own to take.
    std::set<int> excepted;
    if (const Packs::Archived* pack = except != 0 ? packs.find(except) : nullptr) excepted.insert(pack->number);
    for (const Entry& entry : entries)
        if (except != 0 && entry.owner == PackOwner::archive(except)) excepted.insert(entry.number);
    for (const Entry& entry : entries)
        if (!excepted.contains(entry.number)) taken.take(entry.number, NumberHolder::PackFile);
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
        // A link counts by what it names.
        struct stat named {};
        if (entry.d_type != DT_REG && ::stat((folder / entry.d_name).c_str(), &named) != 0) return 0;
        return entry.d_type == DT_REG || S_ISREG(named.st_mode) ? number : 0;
    });
}

TakenPackNumbers packNumbersInUse(const tables::TableSet& tables, std::int64_t except) {
    return takenNumbers(Packs(tables), recordedEntries(tables), except);
}

NumberInUse numberInUse(const tables::TableSet& tables, int number, std::int64_t except) {
    const Packs packs(tables);
    const std::vector<Entry> entries = recordedEntries(tables);
    switch (const NumberHolder holder = takenNumbers(packs, entries, except).holder(number)) {
        case NumberHolder::None: return {};
        case NumberHolder::ArchivedPack: return {holder, "Пачка с таким номером уже есть в архиве!"};
        case NumberHolder::WorkingDocuments:
            return {holder, "Документы оперативных данных уже записаны в пачку с таким номером!"};
        case NumberHolder::PackFile: break;
    }
    for (const Entry& entry : entries)
        if (entry.number == number && !(except != 0 && entry.owner == PackOwner::archive(except)))
            return {NumberHolder::PackFile, heldText(entry, packs)};
    return {NumberHolder::PackFile, heldText({0, number, {}, kOfNoPack}, packs)};
}

bool isFileOfNoPack(const tables::TableSet& tables, int number, const fs::path& file) {
    std::error_code ec;
    if (!fs::equivalent(file, fileOf(tables, number), ec)) return false;
    const Packs packs(tables);
    if (packs.archivedNumber(number) || packs.carried(number)) return false;
    for (const Entry& entry : recordedEntries(tables))
        if (entry.number == number && entry.state != kOfNoPack) return false;
    return true;
}

Status surveyPackFiles(tables::TableSet& tables, PackFileSurvey* found) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const std::set<int> present = packFilesIn(packFolder(tables.dataFolder()), tables.noPersonalNumbers());
    PackFileSurvey survey;
    survey.files = int(present.size());
    const Packs packs(tables);

    Changes changes;
    std::set<int> accounted;
    std::map<int, std::int64_t> reread;  // held by a pack that is gone: by number, the record
    for (const Entry& entry : entriesOf(packFiles)) {
        const bool there = present.contains(entry.number);
        switch (entry.state) {
            case kOfNoPack:
                // A file loaded into the archive is that pack's own now.
                if (!there || packs.archivedNumber(entry.number) || packs.carried(entry.number))
                    changes.dropped.push_back(entry.key);
                else
                    accounted.insert(entry.number);
                break;
            case kHeld:
                if (packs.present(entry.owner)) accounted.insert(entry.number);
                else if (there) reread[entry.number] = entry.key;
                else changes.dropped.push_back(entry.key);
                break;
            default: accounted.insert(entry.number);
        }
    }

    FileOwners owners(tables);
    for (const int number : present) {
        if (accounted.contains(number) || packs.archivedNumber(number) || packs.carried(number)) continue;
        ++survey.read;
        std::string text, why;
        const FileVerdict verdict = readWhole(fileOf(tables, number), text, why) ? owners.ownerOf(text) : FileVerdict{};
        if (const auto it = reread.find(number); it != reread.end()) changes.dropped.push_back(it->second);
        switch (verdict.kind) {
            case FileVerdict::Kind::Pack:
                ++survey.held;
                changes.added.push_back({0, number, verdict.owner, kHeld});
                break;
            case FileVerdict::Kind::Unmarked:
                ++survey.unmarked;
                changes.added.push_back({0, number, PackOwner::working(number), kSuperseded});
                break;
            case FileVerdict::Kind::Unknown:
                ++survey.ofNoPack;
                changes.added.push_back({0, number, {}, kOfNoPack});
                break;
        }
    }
    if (found) *found = survey;
    return commitChanges(packFiles, changes);
}

std::string surveyAfterOpening(tables::TableSet& tables) {
    using Outcome = dataset::OpenReport::Outcome;
    const Outcome outcome = tables.openOutcome(TableId::PackFiles);
    if (outcome != Outcome::Created && outcome != Outcome::SetAside) return {};
    PackFileSurvey found;
    const Status s = surveyPackFiles(tables, &found);
    if (s.ok() && found.files == 0) return {};
    std::string text = outcome == Outcome::Created
                           ? "Записи о файлах пачек папки EZUL не было: папка данных прежней версии программы, или "
                             "запись утеряна."
                           : "Запись о файлах пачек папки EZUL была повреждена.";
    if (!s.ok())
        return text + "\nПрочитать файлы пачек не удалось, это будет сделано при следующем формировании.\n" +
               s.message();
    text += "\nОна составлена заново по самим файлам. Файлов пачек в папке: " + std::to_string(found.files) + ".";
    if (found.read == 0) return text + "\nВсе они — файлы пачек под своими номерами.";
    text += "\nПрочитаны файлы, которых не знала запись: " + std::to_string(found.read) + ".";
    const std::pair<int, const char*> kinds[] = {
        {found.held, "в них записаны документы пачек оперативных данных и архива, за которыми они и записаны"},
        {found.unmarked, "они остались от прерванного формирования и будут удалены при следующем формировании"},
        {found.ofNoPack, "в них записаны документы, которых нет ни в оперативных данных, ни в архиве: они оставлены "
                         "как есть, и их номера не будут даны другим пачкам"},
    };
    for (const auto& [count, what] : kinds)
        if (count > 0) text += "\n" + std::to_string(count) + ": " + what + ".";
    return text;
}

Status tidyPackFiles(tables::TableSet& tables, const std::set<int>& neverWritten) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    Changes changes;
    std::vector<int> doomed, restored;  // the numbers whose files go, and those that get back what they held
    for (const Entry& entry : entriesOf(packFiles)) {
        const bool written = !neverWritten.contains(entry.number);
        switch (entry.state) {
            case kSuperseded: doomed.push_back(entry.number); break;
            case kWriting:
            case kCreating:
                if (written) doomed.push_back(entry.number);
                break;
            case kReplacing:
                if (written) restored.push_back(entry.number);
                break;
            default: continue;
        }
        changes.dropped.push_back(entry.key);
    }
    bool changed = false;
    for (const int number : restored) {
        std::string before, why;
        // Without what it held (removed by hand) the own file stays as it is.
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(keptFileOf(tables, number), ec))) continue;
        if (!readWhole(keptFileOf(tables, number), before, why)) return writeFailed(keptFileOf(tables, number), why);
        const fileio::WriteResult back = fileio::writeWholeFile(fileOf(tables, number), before);
        if (!back.ok())
            return writeFailed(fileOf(tables, number), "Файл не удалось вернуть в прежний вид. " + back.reason());
        changed = true;
    }
    for (const int number : doomed) {
        bool removed = false;
        if (const std::string why = removePackFile(fileOf(tables, number), &removed); !why.empty())
            return notRemoved(fileOf(tables, number), why);
        changed = changed || removed;
    }
    // The files are as they were on the disk before their records go.
    const fs::path folder = packFolder(tables.dataFolder());
    if (changed && !syncPackFolder(folder)) return syncFailed(folder);
    if (Status s = commitChanges(packFiles, changes); !s.ok()) return s;
    // What own files held: no record needs it now, nor what a writer
    // stopped before its record left.
    for (const int number : keptFilesIn(tables)) {
        std::error_code ec;
        fs::remove(keptFileOf(tables, number), ec);
    }
    return Status::done();
}

Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers) {
    if (numbers.empty()) return Status::done();
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const Packs packs(tables);

    Changes changes;
    std::set<int> recorded, doomed;
    for (const Entry& entry : entriesOf(packFiles)) {
        recorded.insert(entry.number);
        if (!entry.owner.archived && numbers.contains(int(entry.owner.key)) && entry.state == kHeld) {
            changes.restated.emplace_back(entry.key, kSuperseded);
            doomed.insert(entry.number);
        }
    }
    for (const int number : numbers)
        if (!recorded.contains(number) && !packs.archivedNumber(number)) {
            changes.added.push_back({0, number, PackOwner::working(number), kSuperseded});
            doomed.insert(number);
        }
    // Every file to go can go: the folders they are removed from take files.
    std::set<fs::path> folders;
    for (const int number : doomed) {
        int error = 0;
        const fs::path file = fileio::writtenFile(fileOf(tables, number), error);
        std::error_code ec;
        if (error == 0 && fs::exists(fs::symlink_status(file, ec))) folders.insert(file.parent_path());
    }
    for (const fs::path& folder : folders)
        if (const int error = folderTakesFiles(folder)) return writeFailed(folder, fileio::reasonText(error));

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
    if (!s.ok()) return s;
    return tidyPackFiles(tables);
}

Status recordFilesToWrite(tables::TableSet& tables, const ArchivedPackFiles& files) {
    Table& packFiles = packFilesOf(tables);
    if (Status s = opened(packFiles); !s.ok()) return s;
    const PackOwner owner = PackOwner::archive(files.pack);
    Changes changes;
    for (const int number : files.parts) changes.added.push_back({0, number, owner, kWriting});
    if (files.own != 0) {
        // What the own file holds is on the disk beside it before the
        // record says it may be written over.
        const fs::path own = fileOf(tables, files.own);
        std::error_code ec;
        const bool there = fs::exists(own, ec);
        if (there) {
            std::string before, why;
            if (!readWhole(own, before, why)) return writeFailed(own, why);
            const fileio::WriteResult kept = fileio::writeWholeFile(keptFileOf(tables, files.own), before);
            if (!kept.ok()) return writeFailed(keptFileOf(tables, files.own), kept.reason());
            const fs::path folder = packFolder(tables.dataFolder());
            if (!syncPackFolder(folder)) return syncFailed(folder);
        }
        changes.added.push_back({0, files.own, owner, there ? kReplacing : kCreating});
    }
    Status s = commitChanges(packFiles, changes);
    std::error_code ec;
    if (!s.ok() && files.own != 0) fs::remove(keptFileOf(tables, files.own), ec);
    return s;
}

Status recordHeldFiles(Table& packFiles, const std::vector<int>& numbers, const PackOwner& owner) {
    for (const int number : numbers)
        if (Status s = addEntry(packFiles, {0, number, owner, kHeld}); !s.ok()) return s;
    return Status::done();
}

Status settleArchivedPack(Table& packFiles, std::int64_t pack, const std::set<int>& written) {
    Changes changes;
    for (const Entry& entry : entriesOf(packFiles)) {
        if (entry.owner != PackOwner::archive(pack)) continue;
        if (entry.state == kReplacing || entry.state == kCreating) changes.dropped.push_back(entry.key);
        else if (written.contains(entry.number)) {
            if (entry.state != kHeld) changes.restated.emplace_back(entry.key, kHeld);
        } else if (entry.state == kHeld) {
            changes.restated.emplace_back(entry.key, kSuperseded);
        }
    }
    return applyChanges(packFiles, changes);
}

Status handOverPackFiles(Table& packFiles, int number, std::int64_t archivedPack) {
    for (const Entry& entry : entriesOf(packFiles)) {
        if (entry.owner != PackOwner::working(number) || entry.state != kHeld) continue;
        Status s = editEntry(packFiles, entry.key, [&] {
            Status f = packFiles.setValue(col::COWNER, textOf(kArchiveSide));
            if (f.ok()) f = packFiles.setValue(col::NOWNER, Value::integer(archivedPack));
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
