// A SQLite file layer for tests that passes everything to the real one but
// can be told to fail every write and sync, as a failing or full disk would,
// or those of chosen files, or every read, to leave the files only so much
// room to grow, or to open files as write-protected.
#pragma once

#include <string>

namespace faulty_vfs {

void install();  // becomes the default file layer of the process
void failWrites(bool on);  // an input/output error
void diskFull(bool on);    // no room left: writes fail, syncs pass
// The disk has this many bytes free from now on: a write that would make
// the files grow past them fails as on a full disk, while writes within a
// file's size pass; deleting or shortening a file gives its room back.
// Negative: as much room as the real disk has.
void roomLeft(long long bytes);
void failReads(bool on);
void readOnly(bool on);    // database files open as the system opens a write-protected file
// Writes and syncs of the files opened from now on whose path contains the
// text fail as failWrites makes them (their journals too); empty: none.
void failWritesTo(const std::string& pathPart);
// Syncs of the files whose path contains the text fail from now on, files
// already open included, while their writes pass: a transaction is written
// and its commit fails, as on a disk that cannot keep what it was given.
// Empty: none.
void failSyncsTo(const std::string& pathPart);
// The next commit of the file whose path contains the text reaches the
// file, and then the sync that closes its journal fails: the commit is on
// disk though it is reported failed. Once; empty: none.
void failJournalClosing(const std::string& pathPart);

// The moments at which a commit moves on: every sync of a file, and every
// deletion or truncation (of a journal, which can be a commit point). From
// now on the process kills itself with SIGKILL at the nth of them, before a
// sync and after a deletion or truncation; 0: never.
void killAtPoint(int n);
// A moment outside the tables (a folder synced, a file about to take its
// name), counted with theirs.
void passMoment();

}  // namespace faulty_vfs
