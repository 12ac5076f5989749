#include "pack_file_record.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "input_file/input_file.h"
#include "pack_file/pack_format.h"
#include "pack_numbering.h"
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

constexpr char kWorkingSide = 'O', kArchiveSide = 'A';

char letter(const RowRef& row, tables::Column column) {
    const std::string text = row.text(column);
    return text.empty() ? ' ' : text.front();
}

Value textOf(char c) { return Value::text(std::string(1, c)); }

Status required(Status s) { return s.isRefused() ? Status::failed("Запись о файле пачки отклонена.") : s; }

constexpr std::string_view kKeptSuffix = ".before";
constexpr std::string_view kGoingSuffix = ".gone";

}  // namespace

std::set<int> numbersIn(const fs::path& folder, const std::function<int(const dirent&)>& numberOf) {
    std::set<int> out;
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) return out;
    while (const dirent* entry = ::readdir(entries))
        if (const int number = numberOf(*entry)) out.insert(number);
    ::closedir(entries);
    return out;
}

bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

int numberOfName(std::string_view name, bool noPersonalNumbers, std::string_view prefix, std::string_view suffix) {
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::string extension = noPersonalNumbers ? ".ver" : ".txt";
    constexpr std::size_t kDigits = 5;
    if (name.size() != kDigits + extension.size() || !name.ends_with(extension)) return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + kDigits, number);
    return error == std::errc() && end == name.data() + kDigits && number >= 1 ? number : 0;
}

std::vector<FileEntry> entriesOf(const Table& packFiles) {
    std::vector<FileEntry> out;
    packFiles.forEach({}, Scope::AllRows, [&](const RowRef& row) {
        const Value owner = row.value(col::NOWNER), number = row.value(col::NFILE);
        out.push_back({row.value(col::IPU).asInteger(), number.isNull() ? 0 : int(number.asInteger()),
                       {letter(row, col::COWNER) == kArchiveSide, owner.isNull() ? 0 : owner.asInteger()},
                       FileState(letter(row, col::CSTATE))});
    });
    return out;
}

std::vector<FileEntry> recordedEntries(const tables::TableSet& tables) {
    const Table& packFiles = tables.table(TableId::PackFiles);
    return packFiles.isOpen() ? entriesOf(packFiles) : std::vector<FileEntry>{};
}

Status addEntry(Table& packFiles, const FileEntry& entry) {
    Status s = required(packFiles.append());
    if (s.ok()) s = packFiles.setValue(col::NFILE, Value::integer(entry.number));
    if (s.ok()) s = packFiles.setValue(col::COWNER, textOf(entry.owner.archived ? kArchiveSide : kWorkingSide));
    if (s.ok()) s = packFiles.setValue(col::NOWNER, Value::integer(entry.owner.key));
    if (s.ok()) s = packFiles.setValue(col::CSTATE, textOf(char(entry.state)));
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

Status restateOwner(Table& packFiles, std::int64_t key, const PackOwner& owner) {
    return editEntry(packFiles, key, [&] {
        Status s = packFiles.setValue(col::COWNER, textOf(owner.archived ? kArchiveSide : kWorkingSide));
        if (s.ok()) s = packFiles.setValue(col::NOWNER, Value::integer(owner.key));
        return s;
    });
}

Status applyChanges(Table& packFiles, const FileChanges& changes) {
    for (const auto& [key, state] : changes.restated)
        if (Status s = editEntry(packFiles, key, [&] { return packFiles.setValue(col::CSTATE, textOf(char(state))); });
            !s.ok())
            return s;
    for (const FileEntry& entry : changes.added)
        if (Status s = addEntry(packFiles, entry); !s.ok()) return s;
    if (changes.dropped.empty()) return Status::done();
    const std::unordered_set<std::int64_t> dropped(changes.dropped.begin(), changes.dropped.end());
    return packFiles.removeWhere(
        [&](const RowRef& row) { return dropped.contains(row.value(col::IPU).asInteger()); });
}

Status commitChanges(Table& packFiles, const FileChanges& changes) {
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

Packs::Packs(const tables::TableSet& tables) : carried_(kLastPackNumber + 1) {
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

bool Packs::carried(int number) const {
    return number >= 1 && number <= kLastPackNumber && carried_[std::size_t(number)];
}

const Packs::Archived* Packs::find(std::int64_t pack) const {
    for (const Archived& a : archived_)
        if (a.key == pack) return &a;
    return nullptr;
}

bool Packs::ownerOfNumber(int number, PackOwner& owner) const {
    for (const Archived& a : archived_)
        if (a.number == number) {
            owner = PackOwner::archive(a.key);
            return true;
        }
    if (!carried(number)) return false;
    owner = PackOwner::working(number);
    return true;
}

std::set<int> packNamesIn(const fs::path& folder, bool noPersonalNumbers) {
    return numbersIn(folder, [&](const dirent& entry) {
        const int number = numberOfName(entry.d_name, noPersonalNumbers);
        struct stat named {};
        if (number == 0 || entry.d_type != DT_LNK) return number;
        return ::stat((folder / entry.d_name).c_str(), &named) == 0 || errno != ENOENT ? number : 0;
    });
}

fs::path fileOf(const tables::TableSet& tables, int number) {
    return packFolder(tables.dataFolder()) / packfile::packFileName(number, tables.noPersonalNumbers());
}

fs::path keptFileOf(const tables::TableSet& tables, int number) {
    return packFolder(tables.dataFolder()) /
           ("." + packfile::packFileName(number, tables.noPersonalNumbers()) + std::string(kKeptSuffix));
}

std::set<int> keptFilesIn(const tables::TableSet& tables) {
    const bool noPersonalNumbers = tables.noPersonalNumbers();
    return numbersIn(packFolder(tables.dataFolder()), [&](const dirent& entry) {
        return numberOfName(entry.d_name, noPersonalNumbers, ".", kKeptSuffix);
    });
}

fs::path goingFileOf(const fs::path& written) {
    return written.parent_path() / ("." + written.filename().native() + std::string(kGoingSuffix));
}

std::set<int> goingFilesIn(const tables::TableSet& tables) {
    const bool noPersonalNumbers = tables.noPersonalNumbers();
    return numbersIn(packFolder(tables.dataFolder()), [&](const dirent& entry) {
        if (const int number = numberOfName(entry.d_name, noPersonalNumbers, ".", kGoingSuffix)) return number;
        return entry.d_type == DT_LNK ? numberOfName(entry.d_name, noPersonalNumbers) : 0;
    });
}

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

Status unreadable(const fs::path& file, const std::string& why) {
    return Status::failed("Файл пачки не удалось прочитать:\r" + file.string() + "\r" + why);
}

Status notRemoved(const fs::path& file, const std::string& reason) {
    return writeFailed(file, "Файл не удалось удалить. " + reason);
}

Status syncFailed(const fs::path& folder) {
    const int error = errno;
    return writeFailed(folder, fileio::reasonText(error));
}

}  // namespace ambrel::pack_writer
