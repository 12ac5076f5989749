// The pack files in the folder "EZUL" and the packs whose documents stand
// in them. A file belongs to one pack: a pack of the working set, named by
// the number its documents carry (whatever their status), or a pack of the
// archive, by its key. A pack's own number names its file; the table of
// pack files records the others: the further packs of a long document,
// recorded with its marks; the further parts of an archived pack, recorded
// before they are written so that what a stopped writer leaves of them is
// known; the file an archived pack keeps of its former number; and the
// files that no pack accounts for.
//
// The folder is the truth and the record what is known of it. A file the
// record cannot account for (written by an earlier version, while the
// record was lost, or by a forming stopped before it marked its documents)
// is read and recorded by the survey: held by the pack whose documents
// stand in it, left by a stopped forming when its documents are working-set
// documents no pack holds, or else of no pack. The number of every file in
// the folder is in use, and no file that holds documents of another pack is
// written over or removed.
//
// The record's states and what finishes a stopped writer's work are the
// record's own (pack_file_record.h, pack_tidy.h); the survey reads the
// files the record does not know (pack_survey.h). No file is written over
// or removed before it is read: it goes only when it holds nothing but
// documents of the pack it is recorded for.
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

class FileOwners;

// The folder of the pack files.
std::filesystem::path packFolder(const std::filesystem::path& dataFolder);

// A pack file or folder that could not be written: "Ошибка записи файла!",
// the file or folder and why.
dataset::Status writeFailed(const std::filesystem::path& path, const std::string& reason);

// What puts the pack folder's entries on the disk: fileio::syncToDisk
// unless a test puts its own in its place, to see when it is called or to
// make it fail (false, with errno telling why); empty puts it back.
using FolderSync = std::function<bool(const std::filesystem::path& folder)>;
void setFolderSync(FolderSync sync);
// Whether a folder's entries are on the disk, or the folder's file system
// cannot sync folders at all (EINVAL); errno tells why not.
bool syncPackFolder(const std::filesystem::path& folder);

// Makes the pack folder where it is missing; a name that is no folder is
// told: "Ошибка записи файла!", the folder and why.
dataset::Status readyPackFolder(const std::filesystem::path& folder);

// Removes a pack file: the file that was written, also where the name is a
// link to it. A file that is not there is no failure. Empty when done,
// else why not in the user's words; `removed` tells whether there was one.
std::string removePackFile(const std::filesystem::path& file, bool* removed = nullptr);

// The numbers of the pack files in the folder: the names the writer gives
// them (five digits and the mode's extension), of files or of links to
// them; a link to nothing is none.
std::set<int> packFilesIn(const std::filesystem::path& folder, bool noPersonalNumbers);

// The pack whose documents stand in a file.
struct PackOwner {
    bool archived = false;
    std::int64_t key = 0;  // working set: the number its documents carry; archive: the pack's IPACH
    static PackOwner working(int number) { return {false, number}; }
    static PackOwner archive(std::int64_t pack) { return {true, pack}; }
    bool operator==(const PackOwner&) const = default;
};

// The numbers in use: those of the archive's packs, those working-set
// documents carry and those of recorded files, which once the folder is
// surveyed are all the files in it. `except`: an archived pack (IPACH)
// whose own number and files are left out; 0 for none.
TakenPackNumbers packNumbersInUse(const tables::TableSet& tables, std::int64_t except = 0);

// What holds a number, and why it therefore cannot be given to a pack of
// the archive, naming the holder; holder None and no text when nothing
// does. `except` as above.
struct NumberInUse {
    NumberHolder holder = NumberHolder::None;
    std::string text;  // for the user
};
NumberInUse numberInUse(const tables::TableSet& tables, int number, std::int64_t except = 0);

// The packs whose own number names a pack file that is not theirs to write
// over or remove (written by an earlier version under that number, say):
// an archived pack's forming stops rather than touch it, and working-set
// documents go into packs of other numbers. What the user is to be told
// of them, after a load that brought packs; empty when there are none.
std::string packsOverOthersFiles(const tables::TableSet& tables);

// Whether `file` is the pack folder's file of the number, one that no pack
// holds and that is in use for nothing else: loaded into the archive, it
// becomes the new pack's own file.
bool isFileOfNoPack(const tables::TableSet& tables, int number, const std::filesystem::path& file);

// Working-set packs whose documents are written again: the marks of every
// document carrying one of the numbers are cleared, the packs' files
// recorded superseded, all in one transaction, and then the files go. Each
// file is read first: one that holds documents of another pack stays, and
// is recorded as of no pack. A number that an archived pack carries names
// that pack's file: it stays. Every file to go is set aside first, hidden
// beside where it was: when one cannot be, nothing changes.
// `owners`: what is known of whose documents a file holds, with the
// documents about to be written.
dataset::Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers, FileOwners& owners);

// The files of an archived pack about to be written again: its own
// number's, whose content is kept beside it until the pack is recorded
// whole (0: the pack has no valid number), and its further parts'. An own
// file that holds documents of another pack is not written over: that is
// refused.
struct ArchivedPackFiles {
    std::int64_t pack = 0;
    int own = 0;
    std::vector<int> parts;
};
dataset::Status recordFilesToWrite(tables::TableSet& tables, const ArchivedPackFiles& files);

// In the caller's transaction over the table of pack files: files that a
// pack's documents stand in besides the one of its own number.
dataset::Status recordHeldFiles(dataset::Table& packFiles, const std::vector<int>& numbers, const PackOwner& owner);

// In the caller's transaction over the table of pack files: an archived
// pack written again: its files written now are held, its other files
// superseded, and its own file is its own again. A tidy then removes what
// is superseded.
dataset::Status settleArchivedPack(dataset::Table& packFiles, std::int64_t pack, const std::set<int>& written);

// In the caller's transaction over the table of pack files: the files of a
// working-set pack go with it into the archive.
dataset::Status handOverPackFiles(dataset::Table& packFiles, int number, std::int64_t archivedPack);

// In the caller's transaction over the table of pack files: an archived
// pack leaves the number its file was written under; a file of that number
// in the pack folder stays the pack's until it is written again.
dataset::Status keepFileOfFormerNumber(dataset::Table& packFiles, const std::filesystem::path& packFolder,
                                       int number, std::int64_t archivedPack, bool noPersonalNumbers);

}  // namespace ambrel::pack_writer
