#include "folder_probe.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace veskor {
namespace {

// Enough to meet a disk that is all but full, little enough to cost nothing.
constexpr std::size_t kProbeBytes = 64 * 1024;

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;
        bytes.remove_prefix(std::size_t(written));
    }
    return 0;
}

}  // namespace

int probeFolder(const QString& folder) {
    QByteArray name = QFile::encodeName(folder) + "/.veskor-probe-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = writeAll(fd, std::string(kProbeBytes, ' '));
    // A file system that cannot sync at all says so with EINVAL.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    ::unlink(name.constData());
    return error;
}

}  // namespace veskor
