#include "whole_read.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veskor {
namespace {

// What is read at a time past the size the file had when opened.
constexpr qsizetype kMore = 64 * 1024;

int readAll(int fd, QByteArray& bytes) {
    struct stat status {};
    bytes.resize(::fstat(fd, &status) == 0 && status.st_size > 0 ? qsizetype(status.st_size) : 0);
    qsizetype have = 0;
    for (;;) {
        // Full: room for what the file may have gained, or for the read of
        // nothing that tells its end.
        if (have == bytes.size()) bytes.resize(have + kMore);
        const ssize_t got = ::read(fd, bytes.data() + have, std::size_t(bytes.size() - have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        have += got;
    }
    bytes.truncate(have);
    return 0;
}

}  // namespace

int readWhole(const QString& path, QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = readAll(fd, bytes);
    ::close(fd);
    if (error != 0) bytes.clear();
    return error;
}

}  // namespace veskor
