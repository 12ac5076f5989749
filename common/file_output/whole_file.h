// Writing a file whole. The new content goes into a temporary file beside
// the target, and takes the target's place only once every byte of it has
// been written, flushed and put on the disk: each of these steps is
// checked, and any failure on the way leaves the target exactly as it was,
// with no temporary file beside it; a power cut leaves the old file or the
// new one, never one cut short. A file that exists keeps its
// permissions; one that may not be written is not replaced. A link of
// this user's own is written through, as the system writes through it:
// the file it names, there or not yet, gets the content, and the link
// stays a link; links that loop are not written through (ELOOP). A link
// of anyone else's, as another user may plant in a shared folder, is
// never written through: the new file takes the link's own place, open to
// this user only, where its folder lets this user replace it, and
// otherwise nothing is written.
//
// The temporary file is hidden, ".NAME.NNNNNN.tmp" beside NAME (up to six
// random digits; a NAME too long for that in its folder is cut short, at
// the start of a character), and locked (flock) by its writer from its
// making until it has taken the target's place or is removed. One left
// behind by a writer that was stopped on the way (killed, or a power cut)
// is removed by the next write of the same target, and by
// removeStaleTemporaries where a program calls it: the data-entry program
// on its data folder and its pack folder (EZUL) at its start, the checking
// program on its data folder at its start. A temporary file elsewhere
// waits for the next write of its target. A file still locked, that a
// writer at work holds, in this process or another, is never removed. On
// a file system without locks nothing is removed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace fileio {

struct WriteResult {
    int error = 0;              // the system's error number; 0 when written
    bool readOnlyFile = false;  // the target is there and may not be written
    // The folder the file could not be made in, when that is what failed.
    std::filesystem::path folder;

    bool ok() const { return error == 0; }
    // Why the file was not written, as a Russian sentence: a full disk is
    // told as a full disk, a folder the user may not write in by its name.
    std::string reason() const;
};

WriteResult writeWholeFile(const std::filesystem::path& path, std::string_view content);

// The file a write of the path writes: the path itself, or the file its
// chain of links ends at, there or not yet. Only links this user owns are
// followed: a link owned by anyone else ends the chain, and is itself the
// file written, which the write replaces. Empty, with the system's error
// number in error, when the links cannot be followed (ELOOP for a loop);
// error is 0 otherwise.
std::filesystem::path writtenFile(const std::filesystem::path& path, int& error);

// Makes a new file under the path, never through a link nor over anything
// the path names already (EEXIST), with the permissions given (less what
// the user's umask takes away), and puts the content on the disk. The
// file, open for writing, for the caller to close; or the system's error
// number, negated, with nothing left under the path.
int writeNewFile(const std::filesystem::path& path, std::string_view content, mode_t mode = 0666);

// Removes the temporary files that writers stopped on the way left in the
// folder, whatever their targets. Quick (one pass over the folder's names)
// and never fails: a folder that cannot be read is left as it is.
void removeStaleTemporaries(const std::filesystem::path& folder) noexcept;

// The writer's steps with its temporary file: made, not yet locked;
// locked, nothing written yet; written, closed and checked, not yet in the
// target's place.
enum class WriterStep { Created, Locked, Closed };

// For tests: called at each of the writer's steps with the temporary
// file's name, so that a test can stop or kill the writer there, or sweep
// its folder. Empty by default.
void setWriterStepHook(std::function<void(WriterStep, const std::filesystem::path& temporary)> hook);

// Whether an existing file may be written, asked of the system itself,
// which knows the user's rights: the error number of opening it for
// writing, without changing it; 0 when it may be. The file itself: a link
// is not followed (ELOOP).
int writability(const std::filesystem::path& file);

// Why a file or folder could not be made in a folder, from the system's
// error number, as a Russian sentence: a folder that may not be written in
// or is not there is named.
std::string reasonMakingIn(const std::filesystem::path& folder, int error);

// Puts a file's content, or a folder's entries (files created, renamed or
// removed in it), on the disk itself, past the system's caches, so that a
// power cut after it loses none of it. The empty path is the working
// folder. True when done, and when the file system cannot sync at all
// (fsync answers EINVAL, as on some shared folders of virtual machines):
// there is nothing to sync. False on any other failure, errno telling why.
bool syncToDisk(const std::filesystem::path& path);

}  // namespace fileio
