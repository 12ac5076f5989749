// A running copy's own working folder: a hidden folder inside the data
// folder, ".veskor-" and six letters or digits, that holds the copy's
// "file.tmp" and takes the check's report files. Copies that share a data
// folder (two users, each with a copy of their own) thus never read, write
// or remove one another's files.
//
// A copy holds a lock (flock) on its folder as long as it keeps it. A
// folder whose lock is free was left by a copy that was killed: it goes at
// the next start of the program. One that a running copy holds is never
// touched, nor one that the user may not open (another user's). On a file
// system without locks none is removed but by its own copy. Where locks
// are each machine's own (a folder shared over the network), a copy on
// another machine may take a running copy's folder for abandoned; so may
// the user, who removes it by hand: the copy then makes another.
#pragma once

#include <QString>

#include <functional>

namespace veskor {

class WorkFolder {
public:
    explicit WorkFolder(QString dataFolder);
    // Removes the folder, with what it holds.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Makes the folder and locks it, when it is not made yet, or is no
    // longer the one made (removed, or another in its place): then another,
    // under a name of its own, and what the one before held is lost. The
    // system's error number when it cannot be made, 0 when it is there.
    // Asked before each use of the folder.
    int make();

    // The folder, without a final separator; empty until made.
    const QString& path() const { return path_; }

    // Removes the folder with what it holds; a later make() makes another.
    // One that is no longer the folder made is left as it is.
    void remove();

private:
    bool intact() const;
    void forget();

    QString dataFolder_;
    QString path_;
    int fd_ = -1;  // open on the folder, holding its lock
};

// Removes the working folders in the data folder that no running copy
// holds, with what they hold. Quick, and never fails: what cannot be
// looked at is left as it is.
void removeAbandonedWorkFolders(const QString& dataFolder);

// For tests: called with a folder's path once make() has made and opened
// it, before it is locked, so that a test can sweep the data folder at
// that moment. Empty by default.
void setWorkFolderMadeHook(std::function<void(const QString& made)> hook);

}  // namespace veskor
