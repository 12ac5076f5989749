// A folder locked for a short while (flock on the folder itself), so that
// the copies of the program that share a data folder take turns at the
// files they all write there: the settings file, the check's report
// files. Each holds it only while it writes, never while it waits for the
// user.
#pragma once

#include <QString>

namespace veskor {

class FolderLock {
public:
    // Waits for whoever holds the folder. A folder that cannot be opened,
    // or a file system without locks, leaves it unlocked: the write that
    // follows still goes through, as it would without a second copy.
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace veskor
