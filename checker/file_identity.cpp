#include "file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace veskor {
namespace {

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

std::optional<FileIdentity> identityOf(const QString& fileName) {
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), nanoseconds(info.st_mtim),
                        nanoseconds(info.st_ctim)};
}

bool sameFile(const QString& one, const QString& other) {
    const std::optional<FileIdentity> a = identityOf(one);
    const std::optional<FileIdentity> b = identityOf(other);
    return a && b && a->device == b->device && a->inode == b->inode;
}

}  // namespace veskor
