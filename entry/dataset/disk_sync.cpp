#include "disk_sync.h"

#include <fcntl.h>
#include <unistd.h>

namespace ambrel::dataset {

bool syncToDisk(const std::filesystem::path& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace ambrel::dataset
