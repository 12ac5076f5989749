#include "whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "system_errors.h"

namespace fileio {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return "«" + path.string() + "»"; }

// The system's own bound on a chain of links; a longer one is a loop.
constexpr int kMostLinks = 40;

// What a temporary file's name adds to its target's: a dot before, then a
// dot, up to six digits and ".tmp".
constexpr std::size_t kTemporaryAddition = 12;

// The longest name a folder holds, as the system tells it; the usual 255
// bytes when it does not.
std::size_t longestName(long told) { return told > 0 ? std::size_t(told) : 255; }

// The target's name as its temporary files carry it: whole when that fits
// the folder, else cut to fit at the start of a character (names are
// UTF-8), never to nothing. Another long target cut to the same name shares
// its temporary files' names; they are told apart by their digits, and a
// sweep of either takes the other's abandoned ones too.
std::string_view temporaryStem(std::string_view target, std::size_t longest) {
    if (target.size() + kTemporaryAddition <= longest) return target;
    std::size_t cut = longest > kTemporaryAddition ? longest - kTemporaryAddition : 1;
    while (cut > 1 && (static_cast<unsigned char>(target[cut]) & 0xC0) == 0x80) --cut;
    return target.substr(0, cut);
}

// A temporary file's name as the writer makes it: a dot, the target's name
// as its temporary files carry it (the stem), a dot, up to six digits,
// ".tmp". An empty stem stands for any.
bool isTemporaryName(std::string_view name, std::string_view stem) {
    constexpr std::string_view kEnd = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(kEnd)) return false;
    name = name.substr(1, name.size() - 1 - kEnd.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view owner = name.substr(0, dot), digits = name.substr(dot + 1);
    if (digits.empty() || digits.size() > 6) return false;
    for (const char c : digits)
        if (c < '0' || c > '9') return false;
    return stem.empty() ? !owner.empty() : owner == stem;
}

// Removes a temporary file that no writer holds: one whose lock is had at
// once. The lock is held while the name is removed, and the name is removed
// only while it still names the file locked. It is opened for writing: its
// writer could write it, and it has the permissions of the target, which
// may deny reading.
void removeIfAbandoned(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        (void)::unlinkat(folder, name, 0);
    ::close(fd);
}

// The folder's names read without touching its access time: on a disk
// that records it, that would be one more change to write with each file.
// Only the folder's owner may ask for that; anyone else reads it plainly.
DIR* openFolder(const fs::path& folder) {
    const char* name = folder.empty() ? "." : folder.c_str();
    int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_NOATIME | O_CLOEXEC);
    if (fd < 0 && errno == EPERM) fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* entries = ::fdopendir(fd);
    if (!entries) ::close(fd);
    return entries;
}

// The temporary files of a target, by its stem (of any target when empty),
// that no writer holds.
void removeAbandoned(const fs::path& folder, std::string_view stem) noexcept {
    DIR* entries = openFolder(folder);
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries))
        if (isTemporaryName(entry->d_name, stem)) removeIfAbandoned(::dirfd(entries), entry->d_name);
    ::closedir(entries);
}

std::function<void(WriterStep, const fs::path&)>& stepHook() {
    static std::function<void(WriterStep, const fs::path&)> hook;
    return hook;
}

void reached(WriterStep step, const fs::path& temporary) {
    if (stepHook()) stepHook()(step, temporary);
}

// Locked against sweeps, and still there: a sweep may have removed the file
// in the instant before the lock. A file system without locks leaves it
// unlocked, and its sweeps remove nothing.
bool lockedInPlace(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat status {};
    return ::fstat(fd, &status) != 0 || status.st_nlink > 0;
}

// A new, hidden file beside the target under a name no other file has,
// locked by this writer.
int createTemporary(const fs::path& target, std::string_view stem, fs::path& temporary) {
    static thread_local std::minstd_rand next(std::random_device{}());
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / ("." + std::string(stem) + "." + std::to_string(next() % 1000000) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return -errno;
        if (fd < 0) continue;
        reached(WriterStep::Created, temporary);
        if (lockedInPlace(fd)) return fd;
        ::close(fd);
    }
    return -EEXIST;
}

int writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return ENOSPC;
        content.remove_prefix(std::size_t(written));
    }
    return 0;
}

// The content is on the disk before the name moves: a power cut then
// leaves the old file or the new one, never an empty one.
int fill(int fd, std::string_view content) {
    if (const int error = writeAll(fd, content)) return error;
    // A file system that cannot sync at all says so with EINVAL.
    if (::fdatasync(fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

WriteResult failure(int error) {
    WriteResult result;
    result.error = error;
    return result;
}

}  // namespace

// A link is followed as the system follows it when a file is written
// through it: to the file it names, a relative name read from the link's
// folder, whether that file is there or not yet. Only this user's own: a
// link that someone else planted may lead to any file of this user's.
fs::path writtenFile(const fs::path& path, int& error) {
    fs::path target = path;
    for (int link = 0; link <= kMostLinks; ++link) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) || status.st_uid != ::geteuid()) {
            error = 0;
            return target;
        }
        std::error_code ec;
        const fs::path named = fs::read_symlink(target, ec);
        if (ec) {
            error = ec.value();
            return {};
        }
        target = target.parent_path() / named;  // an absolute name replaces the folder
    }
    error = ELOOP;
    return {};
}

int writeNewFile(const fs::path& path, std::string_view content, mode_t mode) {
    // Made new: O_EXCL follows no link, and takes nothing that is there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    if (const int error = fill(fd, content)) {
        ::close(fd);
        ::unlink(path.c_str());
        return -error;
    }
    return fd;
}

int writability(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

std::string reasonMakingIn(const fs::path& folder, int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "Нет прав на запись в папку " + quoted(folder) + ".";
        case ENOENT: return "Папка " + quoted(folder) + " не найдена.";
        default: return reasonText(error);
    }
}

std::string WriteResult::reason() const {
    if (readOnlyFile) return "Файл доступен только для чтения.";
    return folder.empty() ? reasonText(error) : reasonMakingIn(folder, error);
}

WriteResult writeWholeFile(const fs::path& path, std::string_view content) {
    int linkError = 0;
    const fs::path target = writtenFile(path, linkError);
    if (linkError != 0) return failure(linkError);
    const fs::path folder = target.parent_path();
    const std::string name = target.filename().native();
    const std::string_view stem =
        temporaryStem(name, longestName(::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX)));
    removeAbandoned(folder, stem);
    // Another user's link at the end of the chain is no file to write: the
    // new file takes its place, for this user's eyes only, since what it
    // holds may have been read through that link (a settings file).
    struct stat existing {};
    const bool there = ::lstat(target.c_str(), &existing) == 0;
    const bool othersLink = there && S_ISLNK(existing.st_mode);
    const bool exists = there && !othersLink;
    if (exists && S_ISDIR(existing.st_mode)) return failure(EISDIR);
    if (exists) {
        if (const int error = writability(target)) {
            WriteResult refused = failure(error);
            refused.readOnlyFile = error == EACCES || error == EPERM;
            return refused;
        }
    }

    fs::path temporary;
    const int fd = createTemporary(target, stem, temporary);
    if (fd < 0) {
        std::error_code ec;
        WriteResult refused = failure(-fd);
        refused.folder = folder.empty() ? fs::current_path(ec) : folder;
        return refused;
    }
    // A second descriptor keeps the lock until the file has taken the
    // target's place or is removed, while the first is closed and checked:
    // some file systems report a failed write only when the file is closed.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int error = lock < 0 ? errno : 0;
    if (error == 0) reached(WriterStep::Locked, temporary);
    if (exists) (void)::fchmod(fd, existing.st_mode & 07777);  // not the owner: the new file keeps its own
    if (othersLink) (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    if (error == 0) error = fill(fd, content);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0) reached(WriterStep::Closed, temporary);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    if (lock >= 0) ::close(lock);
    if (error != 0) return failure(error);
    // The folder is not synced here: its new entry may still be lost to a
    // power cut, which then leaves the old file, whole. A caller that must
    // know the name is on the disk syncs the folder itself.
    return {};
}

void removeStaleTemporaries(const fs::path& folder) noexcept { removeAbandoned(folder, {}); }

void setWriterStepHook(std::function<void(WriterStep, const fs::path&)> hook) { stepHook() = std::move(hook); }

bool syncToDisk(const fs::path& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A file system that cannot sync at all (some shared folders of virtual
    // machines) says so with EINVAL: there is nothing to sync.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

}  // namespace fileio
