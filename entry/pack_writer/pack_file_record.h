// The record of pack files as the units that keep it read and change it:
// its entries and their states, the changes one transaction makes, what
// the tables say of the packs, the one listing of the folder "EZUL", the
// names a pack file and what waits beside it go by, and the one question
// every removal or write-over asks: whether a file is a pack's. For the
// pack writer's own units only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dataset/status.h"
#include "dataset/table.h"
#include "file_stamp.h"
#include "pack_files.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

class FileOwners;

// The state of a record, stored as its letter.
enum class FileState : char {
    Held = 'H',        // its pack's: written for it, or found to hold its documents as they are
    OfNoPack = 'F',    // left as it is: nothing vouches for it as a pack's
    Superseded = 'S',  // its pack is written again or gone: it goes while it is what the stamp says
    Unreadable = 'U',  // could not be read: every survey reads it again
};

struct FileEntry {
    std::int64_t key = 0;  // IPU of its record
    int number = 0;
    PackOwner owner;
    FileState state = FileState::Held;
    FileStamp stamp;  // what the file held when it was recorded
};

// Whether a stored letter is a state this program keeps: an earlier build
// kept others, whose files are read anew.
bool knownState(FileState state);

std::vector<FileEntry> entriesOf(const dataset::Table& packFiles);
// The entries, or none while the record is not open.
std::vector<FileEntry> recordedEntries(const tables::TableSet& tables);

// The changes of the records of pack files that one transaction makes.
struct FileChanges {
    std::vector<std::int64_t> dropped;
    std::vector<FileEntry> restated;  // by key: owner, state and stamp as given
    std::vector<FileEntry> added;
    bool empty() const { return dropped.empty() && restated.empty() && added.empty(); }
};

dataset::Status addEntry(dataset::Table& packFiles, const FileEntry& entry);
// In the caller's transaction.
dataset::Status restateEntry(dataset::Table& packFiles, const FileEntry& entry);
// In the caller's transaction.
dataset::Status applyChanges(dataset::Table& packFiles, const FileChanges& changes);
// As one transaction of their own. `onDisk` false: committed without
// waiting for the disk, for records that a survey can make again should a
// power cut lose them (dataset::Batch).
dataset::Status commitChanges(dataset::Table& packFiles, const FileChanges& changes, bool onDisk = true);

dataset::Table& packFilesOf(tables::TableSet& tables);
dataset::Status opened(const dataset::Table& packFiles);

// The working-set tables of the three forms, also while the archive is shown.
inline constexpr tables::TableId kWorkingDocuments[] = {tables::TableId::OPU1, tables::TableId::OPU2,
                                                        tables::TableId::OPU3};

// What the tables say of the packs, read once: the numbers working-set
// documents carry (whatever their status) and the archive's packs.
class Packs {
public:
    explicit Packs(const tables::TableSet& tables);

    struct Archived {
        std::int64_t key;
        int number;
        std::string stored, year;  // NOMPACH and GODPACH as stored
    };

    bool carried(int number) const;
    const std::vector<Archived>& archived() const { return archived_; }
    // Whether an archived pack's own number is this.
    bool archivedNumber(int number) const { return numbers_.contains(number); }
    const Archived* find(std::int64_t pack) const;
    // The pack whose own number names the file: an archived pack's, else
    // the working-set pack whose documents carry it; none (false) else.
    bool ownerOfNumber(int number, PackOwner& owner) const;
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

// The number a name of the pack folder stands for, as the writer names its
// files ("00017" and the extension after `prefix`, before `suffix`); 0 for
// any other name.
int numberOfName(std::string_view name, bool noPersonalNumbers, std::string_view prefix = {},
                 std::string_view suffix = {});

// Why an existing file of a pack's number is not written over.
inline constexpr char kNotWrittenOver[] = "Файл с таким именем уже есть в папке пачек: записать поверх него нельзя.";

// A name of the pack folder as the writer names its files. Whoever shares
// the folder may put anything there: only a regular file, or a link of
// this user's own to one, is read, written or removed, and then the file
// itself, where a link leads.
struct PackName {
    enum class Kind {
        File,     // a regular file, or a link of this user's to one
        Missing,  // a link of this user's to nothing: a write of the name makes the file it names
        Other,    // a folder, a pipe, another user's link, a link to no file: in use, never touched
    };
    Kind kind = Kind::Other;
    std::filesystem::path written;  // File, Missing: the file a write or removal of the name reaches
};

// The pack folder as one reading of its names finds it.
struct PackFolder {
    std::map<int, PackName> names;  // by number
    // Files waiting beside a pack file (a link's target): written for it
    // and not yet in its place, or set aside to go; by number.
    std::vector<std::pair<int, std::filesystem::path>> staged, going;

    const PackName* find(int number) const;
    bool isFile(int number) const;
    // Whether a number's name is there, but as a link to nothing.
    bool inUse(int number) const;
    // The file a write of the number's name reaches.
    std::filesystem::path writtenOf(const std::filesystem::path& folder, int number, bool noPersonalNumbers) const;
};
PackFolder listPackFolder(const std::filesystem::path& folder, bool noPersonalNumbers);
PackFolder listPackFolder(const tables::TableSet& tables);

// The pack folder's name of a number.
std::filesystem::path fileOf(const tables::TableSet& tables, int number);
// Where a pack file waits, hidden beside the file a write of its name
// reaches, from the moment it is written until its pack is recorded and it
// takes its place.
std::filesystem::path stagedFileOf(const std::filesystem::path& written);
// Where a file about to go waits, hidden beside the file that was written,
// until the record says it goes or it is put back.
std::filesystem::path goingFileOf(const std::filesystem::path& written);
// Whether a hidden file beside the pack files is one this user made: a
// regular file of its own. Anything else there is not this program's.
bool ownHiddenFile(const std::filesystem::path& file);

// Whether a file is a pack's to remove or write over: the record vouches
// for it (it is still what the stamp says it held), or, where it cannot,
// every document in it is that pack's, exactly as the tables hold it.
struct Judgement {
    enum class Kind { Absent, Ours, NotOurs, Unreadable };
    Kind kind = Kind::Absent;
    FileStamp stamp;  // Ours: what the file holds
    std::string why;  // NotOurs, Unreadable: in the user's words
};
Judgement judgeFile(const std::filesystem::path& written, const FileStamp& recorded, const PackOwner& owner,
                    FileOwners& owners);

// A file of the pack folder whose documents no pack holds as they stand:
// what the user is told once, when it is first found so.
std::string keptText(const std::filesystem::path& file, const std::string& why);
// A pack file that could not be read: the file and why.
dataset::Status unreadable(const std::filesystem::path& file, const std::string& why);
dataset::Status notRemoved(const std::filesystem::path& file, const std::string& reason);
// A sync of the folder that failed, errno telling why.
dataset::Status syncFailed(const std::filesystem::path& folder);

// Adds a paragraph to what the user is told.
void tell(std::string& told, const std::string& text);

// Working-set packs whose documents are written again: the marks of every
// document carrying one of the numbers are cleared, the packs' files that
// are theirs recorded superseded, all in one transaction, and then the
// files go. A file that is not its pack's stays, recorded as of no pack;
// `told` says which and why. Every file to go is set aside first, hidden
// beside where it was: when one cannot be, or one cannot be read, nothing
// changes.
dataset::Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers, FileOwners& owners,
                                      std::string& told);

// A file the writer wrote, hidden until its pack is recorded.
struct WrittenFile {
    int number = 0;
    std::filesystem::path name;     // its name in the pack folder
    std::filesystem::path written;  // the file a write of the name reaches (a link's target)
    std::filesystem::path staged;   // where it waits
    FileStamp stamp;
    bool placed = false;  // it has taken its name
};

// An archived pack about to be written again: its files now, each found
// to be its own (to go once its new ones are recorded) or not (to be kept
// as of no pack, `told` saying why). Refused, with nothing changed, when
// its own number names a file that is not its own or one that cannot be
// read.
struct ArchivedPackFiles {
    std::int64_t pack = 0;
    FileChanges changes;  // its earlier files' records once the pack is written
    FileStamp ownStamp;   // what its own file holds now; unknown when there is none
    std::string told;     // the earlier files kept as of no pack, to be told once the pack is written
};
dataset::Status readArchivedPackFiles(tables::TableSet& tables, std::int64_t pack, int own, FileOwners& owners,
                                      ArchivedPackFiles& files, std::string& told);

// In the caller's transaction over the table of pack files: an archived
// pack written again: its new files are held, its earlier ones superseded
// (or kept as of no pack). A tidy then removes what is superseded.
dataset::Status settleArchivedPack(dataset::Table& packFiles, const ArchivedPackFiles& earlier,
                                   const std::vector<WrittenFile>& written);

}  // namespace ambrel::pack_writer
