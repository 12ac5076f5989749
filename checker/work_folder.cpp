#include "work_folder.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace veskor {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = ".veskor-";
constexpr std::size_t kUniquePart = 6;  // what mkdtemp puts in place of "XXXXXX"

bool isWorkFolderName(std::string_view name) {
    if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + kUniquePart) return false;
    for (const char c : name.substr(kPrefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

fs::path systemPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

int openFolder(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes a folder that no copy holds: one whose lock is had at once. The
// lock is held while it is removed, and it is removed only while its name
// still names the folder locked.
void removeIfAbandoned(int dataFolder, const char* name, const fs::path& path) {
    const int fd = openFolder(dataFolder, name);
    if (fd < 0) return;
    struct stat opened {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::fstatat(dataFolder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    ::close(fd);
}

std::function<void(const QString&)>& madeHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

WorkFolder::WorkFolder(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

WorkFolder::~WorkFolder() { remove(); }

int WorkFolder::make() {
    if (!path_.isEmpty() && intact()) return 0;
    forget();
    // A start of the program that sweeps the data folder may take a folder
    // in the instant between its making and its lock: another is made then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(dataFolder_) + "/" + QByteArray(kPrefix.data(), kPrefix.size()) + "XXXXXX";
        if (!::mkdtemp(name.data())) return errno;
        const int fd = openFolder(AT_FDCWD, name.constData());
        if (fd < 0) {
            const int error = errno;
            ::rmdir(name.constData());
            if (error == ENOENT) continue;
            return error;
        }
        if (madeHook()) madeHook()(QFile::decodeName(name));
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat status {};
        if (::fstat(fd, &status) == 0 && status.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        path_ = QFile::decodeName(name);
        return 0;
    }
    return EEXIST;
}

// Still there, under its name: the folder locked has links, and its name
// names it. A file system that cannot tell (a stale handle on a network
// file system) has lost it.
bool WorkFolder::intact() const {
    struct stat held {}, named {};
    return ::fstat(fd_, &held) == 0 && held.st_nlink > 0 &&
           ::lstat(QFile::encodeName(path_).constData(), &named) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

void WorkFolder::forget() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

void WorkFolder::remove() {
    if (path_.isEmpty()) return;
    // Still locked while it goes: a start meanwhile leaves it alone. A name
    // that now names another folder is that one's.
    std::error_code ec;
    if (intact()) fs::remove_all(systemPath(path_), ec);
    forget();
}

void setWorkFolderMadeHook(std::function<void(const QString&)> hook) { madeHook() = std::move(hook); }

void removeAbandonedWorkFolders(const QString& dataFolder) {
    const fs::path folder = systemPath(dataFolder);
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries))
        if (isWorkFolderName(entry->d_name)) removeIfAbandoned(::dirfd(entries), entry->d_name, folder / entry->d_name);
    ::closedir(entries);
}

}  // namespace veskor
