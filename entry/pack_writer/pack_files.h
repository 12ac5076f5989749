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
// A record is held (its pack's documents stand in the file), of no pack
// (read, and left as it is), being written (made by a writer that has not
// yet recorded it as held), superseded (its documents are written again
// elsewhere, or left by a stopped forming: it is to go), or an archived
// pack's own file being written again, with what it held kept beside it
// until the pack is recorded whole. The next writer finishes what a stopped
// one left: superseded files and those being written go, and an own file
// gets back what it held.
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

// Whether `file` is the pack folder's file of the number, one that no pack
// holds and that is in use for nothing else: loaded into the archive, it
// becomes the new pack's own file.
bool isFileOfNoPack(const tables::TableSet& tables, int number, const std::filesystem::path& file);

// What a survey found in the pack folder.
struct PackFileSurvey {
    int files = 0;     // pack files in the folder
    int read = 0;      // of them, those the record could not account for
    int held = 0;      // of those, files whose documents are a pack's
    int unmarked = 0;  // files a stopped forming left, to go at the next forming
    int ofNoPack = 0;  // files whose documents are of no pack: left as they are
};

// Reads the pack files the record cannot account for and records whose
// documents stand in them; drops the records of files of no pack that are
// gone, or that a pack now takes as its own.
dataset::Status surveyPackFiles(tables::TableSet& tables, PackFileSurvey* found = nullptr);

// After the tables have opened: when the record of pack files was made
// anew (a data folder of an earlier version, or the record lost) or set
// aside as damaged while the pack folder holds files, the folder is
// surveyed, and what the user is to be told of it comes back; empty when
// there is nothing to tell.
std::string surveyAfterOpening(tables::TableSet& tables);

// Finishes what writers left: the files of superseded records go, and so
// do those of records being written (a writer stopped on the way, or one
// that could not record them as held), and an archived pack's own file
// being written again gets back what it held. `neverWritten`: numbers
// recorded by this writer whose files it never wrote or put back as they
// were: any file of that name stays as it is.
dataset::Status tidyPackFiles(tables::TableSet& tables, const std::set<int>& neverWritten = {});

// Working-set packs whose documents are written again: the marks of every
// document carrying one of the numbers are cleared, the packs' files
// recorded superseded, all in one transaction, and then the files go. A
// number that an archived pack carries names that pack's file: it stays.
// Every folder a file goes from is tried first: when one cannot be
// written, nothing changes.
dataset::Status supersedeWorkingPacks(tables::TableSet& tables, const std::set<int>& numbers);

// The files of an archived pack about to be written again: its own
// number's, whose content is kept beside it until the pack is recorded
// whole (0: the pack has no valid number), and its further parts'.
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
