// What tells whether a file has changed since it was last looked at: the
// file that its name leads to, its size, and the times of its last write
// and of its last change. Every write moves the time of the change, which
// no one can set back, so a new content of the same size whose write time
// was set back still shows.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace veskor {

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 written = 0;  // in nanoseconds
    qint64 changed = 0;  // in nanoseconds

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing when the file cannot be looked at (it is gone, say).
std::optional<FileIdentity> identityOf(const QString& fileName);

// Whether two names lead to one file: a link, another spelling of its path
// or the name itself. False when either cannot be looked at.
bool sameFile(const QString& one, const QString& other);

}  // namespace veskor
