// The pack files in the folder "EZUL" and the packs whose documents stand
// in them. A file belongs to one pack: a pack of the working set, named by
// the number its documents carry (whatever their status), or a pack of the
// archive, by its key. A pack's own number names its file; the table of
// pack files records the others: the further packs of a long document,
// recorded with its marks, the further parts of an archived pack, recorded
// before they are written so that what a stopped writer leaves of them is
// known, and the file an archived pack keeps of its former number.
//
// A record is held (its pack's documents stand in the file), being written
// (made by a writer that has not yet recorded them as held), or superseded
// (its documents are written again elsewhere; it is to go). The next
// writer removes the files of superseded records and of records being
// written, and drops the records of packs that are gone, leaving their
// files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dataset/status.h"
#include "dataset/table.h"
#include "pack_numbering.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

// The folder of the pack files.
std::filesystem::path packFolder(const std::filesystem::path& dataFolder);

// What puts the pack folder's entries on the disk: fileio::syncToDisk
// unless a test puts its own in its place, to see when it is called or to
// make it fail (false, with errno telling why); empty puts it back.
using FolderSync = std::function<bool(const std::filesystem::path& folder)>;
void setFolderSync(FolderSync sync);
// Whether a folder's entries are on the disk, or the folder's file system
// cannot sync folders at all (EINVAL); errno tells why not.
bool syncPackFolder(const std::filesystem::path& folder);

// Removes a pack file: the file that was written, also where the name is a
// link to it. A file that is not there is no failure. Empty when done,
// else why not in the user's words; `removed` tells whether there was one.
std::string removePackFile(const std::filesystem::path& file, bool* removed = nullptr);

// The pack whose documents stand in a file.
struct PackOwner {
    bool archived = false;
    std::int64_t key = 0;  // working set: the number its documents carry; archive: the pack's IPACH
    static PackOwner working(int number) { return {false, number}; }
    static PackOwner archive(std::int64_t pack) { return {true, pack}; }
    bool operator==(const PackOwner&) const = default;
};

// The numbers in use: those of the archive's packs, those working-set
// documents carry, and those of recorded files. `except`: an archived
// pack (IPACH) whose own number and files are left out; 0 for none.
TakenPackNumbers packNumbersInUse(const tables::TableSet& tables, std::int64_t except = 0);

// Why a number held by `holder` cannot be given to a pack of the archive.
std::string numberInUseText(NumberHolder holder);

// Finishes what writers left: the files of superseded records go, and so
// do those of records being written (a writer stopped on the way, or one
// that could not record them as held); records of packs that are gone are
// dropped, their files kept. `neverWritten`: numbers recorded by this
// writer whose files it never wrote or put back as they were: their
// records go, and any file of that name stays.
dataset::Status tidyPackFiles(tables::TableSet& tables, const std::set<int>& neverWritten = {});

// Working-set packs whose documents are written again: the marks of every
// document carrying one of the numbers are cleared, the packs' files
// recorded superseded, all in one transaction, and then the files go. A
// number that an archived pack carries names that pack's file: it stays.
dataset::Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers);

// Records the files a writer is about to write, as being written.
struct FileToWrite {
    int number = 0;
    PackOwner owner;
};
dataset::Status recordFilesToWrite(tables::TableSet& tables, const std::vector<FileToWrite>& files);

// In the caller's transaction over the table of pack files: files that a
// pack's documents stand in besides the one of its own number.
dataset::Status recordHeldFiles(dataset::Table& packFiles, const std::vector<int>& numbers, const PackOwner& owner);

// An archived pack written again: its files written now are held, its
// other files superseded and removed.
dataset::Status settleArchivedPackFiles(tables::TableSet& tables, std::int64_t pack, const std::set<int>& written);

// In the caller's transaction over the table of pack files: the files of a
// working-set pack go with it into the archive.
dataset::Status handOverPackFiles(dataset::Table& packFiles, int number, std::int64_t archivedPack);

// In the caller's transaction over the table of pack files: an archived
// pack leaves the number its file was written under; a file of that number
// in the pack folder stays the pack's until it is written again.
dataset::Status keepFileOfFormerNumber(dataset::Table& packFiles, const std::filesystem::path& packFolder,
                                       int number, std::int64_t archivedPack, bool noPersonalNumbers);

}  // namespace ambrel::pack_writer
