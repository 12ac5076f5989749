// The record of pack files as the units that keep it read and change it:
// its entries and their states, the changes one transaction makes, what
// the tables say of the packs, and the names a pack file and what is kept
// of it go by in the folder "EZUL". For the pack writer's own units only.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dataset/status.h"
#include "dataset/table.h"
#include "pack_files.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

// The state of a record, stored as its letter.
enum class FileState : char {
    Held = 'H',        // its pack's documents stand in the file
    OfNoPack = 'F',    // read, and left as it is
    Writing = 'W',     // made by a writer that has not yet recorded it as held
    Superseded = 'S',  // its documents are written again elsewhere, or a stopped forming's: it is to go
    Replacing = 'B',   // an archived pack's own file written again, what it held kept beside it
    Creating = 'N',    // an archived pack's own file written again that was not there
};

struct FileEntry {
    std::int64_t key = 0;  // IPU of its record
    int number = 0;
    PackOwner owner;
    FileState state = FileState::Held;
};

std::vector<FileEntry> entriesOf(const dataset::Table& packFiles);
// The entries, or none while the record is not open.
std::vector<FileEntry> recordedEntries(const tables::TableSet& tables);

// The changes of the records of pack files that one transaction makes.
struct FileChanges {
    std::vector<std::int64_t> dropped;
    std::vector<std::pair<std::int64_t, FileState>> restated;
    std::vector<FileEntry> added;
    bool empty() const { return dropped.empty() && restated.empty() && added.empty(); }
};

dataset::Status addEntry(dataset::Table& packFiles, const FileEntry& entry);
dataset::Status editEntry(dataset::Table& packFiles, std::int64_t key, const std::function<dataset::Status()>& change);
// In the caller's transaction: the record's file is the pack's now.
dataset::Status restateOwner(dataset::Table& packFiles, std::int64_t key, const PackOwner& owner);
// In the caller's transaction.
dataset::Status applyChanges(dataset::Table& packFiles, const FileChanges& changes);
// As one transaction of their own.
dataset::Status commitChanges(dataset::Table& packFiles, const FileChanges& changes);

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

// The numbers a folder's names stand for, as `numberOf` reads them (0: none).
std::set<int> numbersIn(const std::filesystem::path& folder, const std::function<int(const dirent&)>& numberOf);

// Whether there is an entry of that name, a link to nothing too.
bool present(const std::filesystem::path& path);

// The numbers of the pack folder's names as the writer names its files,
// whatever they name, but for links to nothing: a write of the name makes
// the file the link names.
std::set<int> packNamesIn(const std::filesystem::path& folder, bool noPersonalNumbers);

// The pack folder's file of a number.
std::filesystem::path fileOf(const tables::TableSet& tables, int number);
// Where an archived pack's own file keeps what it held while it is written
// again: hidden beside it.
std::filesystem::path keptFileOf(const tables::TableSet& tables, int number);
// The numbers whose kept files are in the pack folder.
std::set<int> keptFilesIn(const tables::TableSet& tables);
// Where a file about to go waits, hidden beside the file that was written
// (a link's target), until the record says it goes or it is put back.
std::filesystem::path goingFileOf(const std::filesystem::path& written);
// The numbers of the pack folder's files waiting to go there, and of its
// names that are links (whose files wait beside their targets).
std::set<int> goingFilesIn(const tables::TableSet& tables);

// A whole file's content; false, with why in the user's words, when it
// cannot be read.
bool readWhole(const std::filesystem::path& file, std::string& text, std::string& why);

// A pack file that could not be read: the file and why.
dataset::Status unreadable(const std::filesystem::path& file, const std::string& why);
dataset::Status notRemoved(const std::filesystem::path& file, const std::string& reason);
// A sync of the folder that failed, errno telling why.
dataset::Status syncFailed(const std::filesystem::path& folder);

}  // namespace ambrel::pack_writer
