#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "system_errors.h"

namespace fileio {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return "«" + path.string() + "»"; }

// A link is followed: the file it names gets the new content, and the link
// stays a link.
fs::path targetOf(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    const fs::path resolved = fs::canonical(path, ec);
    return ec ? path : resolved;
}

// Whether an existing file may be written, asked of the system itself,
// which knows the user's rights: opened for writing without being changed.
int writability(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// A new, hidden file beside the target under a name no other file has.
int createTemporary(const fs::path& target, fs::path& temporary) {
    static thread_local std::minstd_rand next(std::random_device{}());
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / ("." + target.filename().string() + "." + std::to_string(next() % 1000000) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd >= 0 ? fd : -errno;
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
    const fs::path target = targetOf(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return failure(EISDIR);
    if (exists) {
        if (const int error = writability(target)) {
            WriteResult refused = failure(error);
            refused.readOnlyFile = error == EACCES || error == EPERM;
            return refused;
        }
    }

    fs::path temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) {
        std::error_code ec;
        const fs::path folder = target.parent_path().empty() ? fs::current_path(ec) : target.parent_path();
        WriteResult refused = failure(-fd);
        refused.folder = folder;
        return refused;
    }
    if (exists) (void)::fchmod(fd, existing.st_mode & 07777);  // not the owner: the new file keeps its own
    int error = fill(fd, content);
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(error);
    }
    // The folder is not synced for each file: its new entry may still be
    // lost to a power cut, which then leaves the old file, whole. Callers
    // that write many files sync the folder once.
    return {};
}

bool syncToDisk(const fs::path& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace fileio
