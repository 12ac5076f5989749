#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

std::optional<InputFile> InputFile::open(const std::string& path) {
    int error = 0;
    return open(path, true, error);
}

std::optional<InputFile> InputFile::open(const std::string& path, bool followLinks, int& error) {
    // Looked at before opening, since opening a device can itself wait or
    // act on the device; and again once open, in case the name moved on.
    struct stat info {};
    const auto regular = [&] {
        error = S_ISREG(info.st_mode) ? 0 : S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        return error == 0;
    };
    const int looked = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (looked != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!followLinks && S_ISLNK(info.st_mode)) {
        error = ELOOP;
        return std::nullopt;
    }
    if (!regular()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    if (::fstat(fd, &info) != 0 || !regular()) {
        if (error == 0) error = errno;
        ::close(fd);
        return std::nullopt;
    }
    return InputFile(fd, static_cast<std::size_t>(info.st_size));
}

int readWholeFile(const std::string& path, std::string& bytes, std::size_t most, bool followLinks) {
    bytes.clear();
    int error = 0;
    std::optional<InputFile> file = InputFile::open(path, followLinks, error);
    if (!file) return error;
    if (file->size() > most) return EFBIG;
    // The size may change while the file is read: it is read to its end,
    // and no further than the bound.
    bytes.resize(file->size() + 1);
    for (std::size_t filled = 0;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > most) error = EFBIG;
            else bytes.resize(std::min(2 * bytes.size(), most) + 1);
        }
        const std::optional<std::size_t> got = error == 0 ? file->read(bytes.data() + filled, bytes.size() - filled)
                                                          : std::optional<std::size_t>(0);
        if (!got) error = errno != 0 ? errno : EIO;
        if (!got || *got == 0) {
            bytes.resize(filled);
            break;
        }
        filled += *got;
    }
    if (error != 0) bytes.clear();
    return error;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::size_t> InputFile::read(char* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return std::nullopt;
    }
}

}  // namespace fileio
