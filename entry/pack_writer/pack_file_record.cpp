/*
 * Keeps the record of pack files, one row per file with its number, owning pack (working or
 * archive side and key), state letter and stamp, and judges the files found in the pack folder
 * against it. Changes go in through commitChanges as one batch: restated rows, then added rows,
 * then dropped rows. Packs collects which working pack numbers documents still carry and which
 * packs are archived. listPackFolder sorts the folder's names into pack files and their hidden
 * staged and going companions. judgeFile trusts a file whose stamp matches the record and
 * otherwise asks FileOwners whose documents the file holds.
 */
#include "pack_file_record.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "dataset/batch.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_owners.h"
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

// Letters stored in COWNER: the owner is on the working side or in the archive.
constexpr char kWorkingSide = 'O', kArchiveSide = 'A';

char letter(const RowRef& row, tables::Column column) {
    const std::string text = row.text(column);
    // An empty column reads as a blank letter, which matches neither side letter.
    return text.empty() ? ' ' : text.front();
}

Value textOf(char c) { return Value::text(std::string(1, c)); }

// A refused append or post becomes a failure with a message; other statuses pass through
// unchanged.
Status required(Status s) { return s.isRefused() ? Status::failed("Запись о файле пачки отклонена.") : s; }

constexpr std::string_view kStagedSuffix = ".new";
constexpr std::string_view kGoingSuffix = ".gone";

fs::path hiddenBeside(const fs::path& written, std::string_view suffix) {
    // Keeps the hidden file in the same folder as the written one: "/d/00012.txt" with ".new"
    // gives "/d/.00012.txt.new".
    return written.parent_path() / ("." + written.filename().native() + std::string(suffix));
}

// What a name of the folder is, by its entry's type; a link is followed as
// a write of the name follows it.
PackName nameOf(const fs::path& path, unsigned char type) {
    // A regular file is its own written file.
    if (type == DT_REG) return {PackName::Kind::File, path};
    // Any other type that is neither a link nor unknown (a folder, a pipe) is not a usable pack
    // name.
    if (type != DT_LNK && type != DT_UNKNOWN) return {};
    int error = 0;
    const fs::path written = fileio::writtenFile(path, error);
    // The chain cannot be followed, so the name gets the default PackName.
    if (error != 0) return {};
    struct stat named {};
    // A dangling link whose target does not exist is Missing, the target being where a write would
    // create the file; a path that itself vanished gets the default.
    if (::lstat(written.c_str(), &named) != 0)
        return errno == ENOENT && written != path ? PackName{PackName::Kind::Missing, written} : PackName{};
    // A link at the end of the chain is one a write does not follow.
    return S_ISREG(named.st_mode) ? PackName{PackName::Kind::File, written} : PackName{};
}

Status setEntry(Table& packFiles, const FileEntry& entry) {
    Status s = packFiles.setValue(col::COWNER, textOf(entry.owner.archived ? kArchiveSide : kWorkingSide));
    if (s.ok()) s = packFiles.setValue(col::NOWNER, Value::integer(entry.owner.key));
    if (s.ok()) s = packFiles.setValue(col::CSTATE, textOf(char(entry.state)));
    // An unknown stamp stores null size and digest, so entriesOf reads it back as unknown.
    if (s.ok()) s = packFiles.setValue(col::NSIZE, entry.stamp.known() ? Value::integer(entry.stamp.size) : Value());
    if (s.ok()) s = packFiles.setValue(col::CDIGEST, entry.stamp.known() ? Value::text(entry.stamp.digest) : Value());
    return s;
}

}  // namespace

// A stored letter outside the four states gives false.
bool knownState(FileState state) {
    switch (state) {
        case FileState::Held:
        case FileState::OfNoPack:
        case FileState::Superseded:
        case FileState::Unreadable: return true;
    }
    return false;
}

int numberOfName(std::string_view name, bool noPersonalNumbers, std::string_view prefix, std::string_view suffix) {
    // Prefix and suffix are stripped first; ".00012.txt.new" with prefix "." and suffix ".new"
    // leaves "00012.txt".
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::string extension = noPersonalNumbers ? ".ver" : ".txt";
    constexpr std::size_t kDigits = 5;
    // Exactly five digits then the extension: ".ver" when there are no personal numbers, ".txt"
    // otherwise.
    if (name.size() != kDigits + extension.size() || !name.ends_with(extension)) return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + kDigits, number);
    // All five characters must parse and the number must be at least 1, so "00000.txt" gives 0,
    // the value meaning no pack name.
    return error == std::errc() && end == name.data() + kDigits && number >= 1 ? number : 0;
}

std::vector<FileEntry> entriesOf(const Table& packFiles) {
    std::vector<FileEntry> out;
    packFiles.forEach({}, Scope::AllRows, [&](const RowRef& row) {
        const Value owner = row.value(col::NOWNER), number = row.value(col::NFILE), size = row.value(col::NSIZE);
        FileStamp stamp;
        // A null size leaves the default stamp (size -1, empty digest), which is unknown.
        if (!size.isNull()) stamp = {size.asInteger(), row.text(col::CDIGEST)};
        // A null file number or owner reads as 0; an owner is archived only when its letter is the
        // archive letter.
        out.push_back({row.value(col::IPU).asInteger(), number.isNull() ? 0 : int(number.asInteger()),
                       {letter(row, col::COWNER) == kArchiveSide, owner.isNull() ? 0 : owner.asInteger()},
                       FileState(letter(row, col::CSTATE)), stamp});
    });
    return out;
}

std::vector<FileEntry> recordedEntries(const tables::TableSet& tables) {
    const Table& packFiles = tables.table(TableId::PackFiles);
    return packFiles.isOpen() ? entriesOf(packFiles) : std::vector<FileEntry>{};
}

Status addEntry(Table& packFiles, const FileEntry& entry) {
    // Append, then the file number (set only when adding, never restated), then the rest, then
    // post.
    Status s = required(packFiles.append());
    if (s.ok()) s = packFiles.setValue(col::NFILE, Value::integer(entry.number));
    if (s.ok()) s = setEntry(packFiles, entry);
    if (s.ok()) s = required(packFiles.post());
    // A failure part-way cancels the open edit so the table is not left in edit mode.
    if (!s.ok() && packFiles.editing()) (void)packFiles.cancel();
    return s;
}

Status restateEntry(Table& packFiles, const FileEntry& entry) {
    // The row is found by its IPU key; a missing row is a failure.
    const dataset::Located at = packFiles.locate(dataset::whereEqual(col::IPU, Value::integer(entry.key)));
    Status s = at.status;
    if (s.ok() && !at.found) s = Status::failed("Запись о файле пачки не найдена.");
    if (s.ok()) s = packFiles.edit();
    if (s.ok()) s = setEntry(packFiles, entry);
    if (s.ok()) s = required(packFiles.post());
    if (!s.ok() && packFiles.editing()) (void)packFiles.cancel();
    return s;
}

Status applyChanges(Table& packFiles, const FileChanges& changes) {
    // Stops at the first failure; restated, added and dropped rows are applied in that order.
    for (const FileEntry& entry : changes.restated)
        if (Status s = restateEntry(packFiles, entry); !s.ok()) return s;
    for (const FileEntry& entry : changes.added)
        if (Status s = addEntry(packFiles, entry); !s.ok()) return s;
    // Dropped rows go in one removeWhere pass over their keys.
    if (changes.dropped.empty()) return Status::done();
    const std::unordered_set<std::int64_t> dropped(changes.dropped.begin(), changes.dropped.end());
    return packFiles.removeWhere(
        [&](const RowRef& row) { return dropped.contains(row.value(col::IPU).asInteger()); });
}

Status commitChanges(Table& packFiles, const FileChanges& changes, bool onDisk) {
    if (changes.empty()) return Status::done();
    // Commit runs only when every change went in; `onDisk` is passed to the batch as given.
    Batch batch({&packFiles}, onDisk);
    Status s = batch.started();
    if (s.ok()) s = applyChanges(packFiles, changes);
    if (s.ok()) s = batch.commit();
    return s;
}

Table& packFilesOf(tables::TableSet& tables) { return tables.table(TableId::PackFiles); }

Status opened(const Table& packFiles) {
    return packFiles.isOpen() ? Status::done() : Status::failed("Таблица файлов пачек не открыта.");
}

// Sized so that a pack number indexes its own flag; index 0 stays unused.
Packs::Packs(const tables::TableSet& tables) : carried_(kLastPackNumber + 1) {
    for (const TableId id : kWorkingDocuments) {
        const Table& documents = tables.table(id);
        const int pack = documents.columnIndex(col::NOMPACH);
        documents.forEach({}, Scope::AllRows, [&](const RowRef& row) {
            // storedPackNumber gives 0 for a row in no pack, and that is never marked.
            if (const int number = storedPackNumber(row.text(pack))) carried_[std::size_t(number)] = true;
        });
    }
    tables.table(TableId::APach).forEach({}, Scope::AllRows, [&](const RowRef& row) {
        const std::int64_t key = row.value(col::IPACH).asInteger();
        // Every archived pack is listed with its key and number, and both go into the lookup sets.
        const int number = archivedPackNumber(row.text(col::NOMPACH));
        archived_.push_back({key, number, row.text(col::NOMPACH), row.text(col::GODPACH)});
        keys_.insert(key);
        numbers_.insert(number);
    });
}

bool Packs::carried(int number) const {
    // Numbers outside 1..kLastPackNumber are never carried, so the index is kept in range.
    return number >= 1 && number <= kLastPackNumber && carried_[std::size_t(number)];
}

const Packs::Archived* Packs::find(std::int64_t pack) const {
    for (const Archived& a : archived_)
        if (a.key == pack) return &a;
    return nullptr;
}

bool Packs::ownerOfNumber(int number, PackOwner& owner) const {
    // An archived pack with that number wins over a working-set pack that carries it.
    for (const Archived& a : archived_)
        if (a.number == number) {
            owner = PackOwner::archive(a.key);
            return true;
        }
    if (!carried(number)) return false;
    owner = PackOwner::working(number);
    return true;
}

const PackName* PackFolder::find(int number) const {
    const auto it = names.find(number);
    return it == names.end() ? nullptr : &it->second;
}

bool PackFolder::isFile(int number) const {
    const PackName* name = find(number);
    return name && name->kind == PackName::Kind::File;
}

// A Missing name, a link with no target yet, does not hold the number.
bool PackFolder::inUse(int number) const {
    const PackName* name = find(number);
    return name && name->kind != PackName::Kind::Missing;
}

fs::path PackFolder::writtenOf(const fs::path& folder, int number, bool noPersonalNumbers) const {
    const PackName* name = find(number);
    // Any kind but Other uses the resolved target; otherwise the standard name in the folder is
    // used.
    if (name && name->kind != PackName::Kind::Other) return name->written;
    return folder / packfile::packFileName(number, noPersonalNumbers);
}

PackFolder listPackFolder(const fs::path& folder, bool noPersonalNumbers) {
    PackFolder out;
    DIR* entries = ::opendir(folder.c_str());
    // A folder that cannot be opened gives an empty listing.
    if (!entries) return out;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        // A plain pack name takes the number; the hidden staged and going names are tried only
        // when it does not match.
        if (const int number = numberOfName(name, noPersonalNumbers))
            out.names[number] = nameOf(folder / entry->d_name, entry->d_type);
        else if (const int staged = numberOfName(name, noPersonalNumbers, ".", kStagedSuffix))
            out.staged.emplace_back(staged, folder / entry->d_name);
        else if (const int going = numberOfName(name, noPersonalNumbers, ".", kGoingSuffix))
            out.going.emplace_back(going, folder / entry->d_name);
    }
    ::closedir(entries);
    // What waits beside a link's target.
    for (const auto& [number, name] : out.names) {
        // Only links that lead into another folder need their target's folder checked as well.
        if (name.kind == PackName::Kind::Other || name.written.parent_path() == folder) continue;
        struct stat st {};
        // Existence is enough here; lstat does not follow a link at the hidden path.
        if (::lstat(stagedFileOf(name.written).c_str(), &st) == 0) out.staged.emplace_back(number, stagedFileOf(name.written));
        if (::lstat(goingFileOf(name.written).c_str(), &st) == 0) out.going.emplace_back(number, goingFileOf(name.written));
    }
    return out;
}

PackFolder listPackFolder(const tables::TableSet& tables) {
    return listPackFolder(packFolder(tables.dataFolder()), tables.noPersonalNumbers());
}

fs::path fileOf(const tables::TableSet& tables, int number) {
    return packFolder(tables.dataFolder()) / packfile::packFileName(number, tables.noPersonalNumbers());
}

fs::path stagedFileOf(const fs::path& written) { return hiddenBeside(written, kStagedSuffix); }

fs::path goingFileOf(const fs::path& written) { return hiddenBeside(written, kGoingSuffix); }

bool ownHiddenFile(const fs::path& file) {
    struct stat st {};
    // A link, a non-regular file or one owned by another user does not count.
    return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

Judgement judgeFile(const fs::path& written, const FileStamp& recorded, const PackOwner& owner, FileOwners& owners) {
    std::string text;
    const FileRead read = readPackFile(written, text);
    switch (read.outcome) {
        // An absent file gives the default Judgement.
        case FileRead::Outcome::Absent: return {};
        case FileRead::Outcome::Failed: return {Judgement::Kind::Unreadable, {}, read.why};
        // An oversized file is judged not a pack's rather than unreadable, with the read's reason.
        case FileRead::Outcome::TooLarge: return {Judgement::Kind::NotOurs, {}, read.why};
        case FileRead::Outcome::Read: break;
    }
    const FileStamp now = stampOf(text);
    // A known stamp equal to the record shows the file is unchanged, and its documents are not
    // read.
    if (recorded.known() && now == recorded) return {Judgement::Kind::Ours, now, {}};
    std::string why;
    const std::optional<PackOwner> found = owners.ownerOf(text, why);
    // A changed or unrecorded file is still ours when its documents belong exactly to this owner;
    // the new stamp comes back for recording.
    if (found && *found == owner) return {Judgement::Kind::Ours, now, {}};
    // Documents of another pack replace whatever reason ownerOf gave.
    if (found) why = "В нём записаны документы другой пачки.";
    // With a known stamp the file was changed after writing, which goes first in the reason.
    if (recorded.known()) why = "Он изменён после того, как был записан. " + why;
    return {Judgement::Kind::NotOurs, now, why};
}

std::string keptText(const fs::path& file, const std::string& why) {
    return "Файл оставлен в папке EZUL как есть, и его номер не будет дан другим пачкам:\r" + file.string() + "\r" + why;
}

Status unreadable(const fs::path& file, const std::string& why) {
    return Status::failed("Файл пачки не удалось прочитать:\r" + file.string() + "\r" + why);
}

Status notRemoved(const fs::path& file, const std::string& reason) {
    return writeFailed(file, "Файл не удалось удалить. " + reason);
}

Status syncFailed(const fs::path& folder) {
    // errno is saved before anything else can change it.
    const int error = errno;
    return writeFailed(folder, fileio::reasonText(error));
}

void tell(std::string& told, const std::string& text) {
    // Empty texts add nothing; further texts are set off by a blank line.
    if (!text.empty()) told += (told.empty() ? "" : "\n\n") + text;
}

}  // namespace ambrel::pack_writer
