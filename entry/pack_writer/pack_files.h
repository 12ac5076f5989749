// The pack files in the folder "EZUL" and the packs they belong to. A file
// is a pack's because this program wrote it for that pack: the table of
// pack files records every file the writer makes, with its size and the
// digest of its bytes: a working-set pack's before it is written, the
// record counting while the pack's documents carry its number, so that the
// transaction that marks them decides; an archived pack's in the one that
// settles its files. A file still as it was written is its pack's whatever
// its documents became since, corrected or deleted: it goes, or is written
// over, as that pack's. A file the
// record cannot vouch for (one it never knew, one changed since, or the
// record itself lost) is a pack's only while every document in it is that
// pack's exactly as the tables hold it (file_owners.h); otherwise it is of
// no pack: left as it is, its number given to no pack, and the user told
// once which file was kept and why. The folder is shared: whatever else
// anyone puts there is left alone, and no link of another user's is
// followed.
//
// The writer writes each file hidden beside its name first, and it takes
// its name only once its pack is recorded; files to go are set aside,
// hidden, before their documents' marks change. The record's states and
// what finishes a stopped writer's work are the record's own
// (pack_file_record.h, pack_tidy.h); the survey reads the files the
// record does not know (pack_survey.h).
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

// For tests: the writer's moments with each pack file, so that a test can
// stop the program there or make the next step fail: the file about to be
// written where it waits, and about to take its name. Empty by default.
enum class PackFileMoment { Writing, Placing };
using PackFileHook = std::function<void(PackFileMoment, const std::filesystem::path& name)>;
void setPackFileHook(PackFileHook hook);
void reached(PackFileMoment moment, const std::filesystem::path& name);

// Makes the pack folder where it is missing; a name that is no folder is
// told: "Ошибка записи файла!", the folder and why.
dataset::Status readyPackFolder(const std::filesystem::path& folder);

// The pack a file belongs to.
struct PackOwner {
    bool archived = false;
    std::int64_t key = 0;  // working set: the number its documents carry; archive: the pack's IPACH
    static PackOwner working(int number) { return {false, number}; }
    static PackOwner archive(std::int64_t pack) { return {true, pack}; }
    bool operator==(const PackOwner&) const = default;
};

// The numbers in use: those of the archive's packs, those working-set
// documents carry, those of recorded files and every name in the pack
// folder but a link to nothing. `except`: an archived pack (IPACH) whose
// own number and files are left out; 0 for none.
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
// over or remove (written by an earlier version under that number from
// other documents, say): an archived pack's forming stops rather than
// touch it, and working-set documents go into packs of other numbers.
// What the user is to be told of them, after a load that brought packs;
// empty when there are none.
std::string packsOverOthersFiles(tables::TableSet& tables);

// Whether `file` is the pack folder's file of the number, one that no pack
// holds and that is in use for nothing else: loaded into the archive, it
// becomes the new pack's own file.
bool isFileOfNoPack(const tables::TableSet& tables, int number, const std::filesystem::path& file);
// In the caller's transaction over the table of pack files: such a file,
// loaded into the archive as a pack, is that pack's own, as it holds
// `bytes`.
dataset::Status adoptFileOfNoPack(dataset::Table& packFiles, int number, std::int64_t pack, std::string_view bytes);

// In the caller's transaction over the table of pack files: the files of a
// working-set pack go with it into the archive.
dataset::Status handOverPackFiles(dataset::Table& packFiles, int number, std::int64_t archivedPack);

}  // namespace ambrel::pack_writer
