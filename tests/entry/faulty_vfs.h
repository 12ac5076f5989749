// A SQLite file layer for tests that passes everything to the real one but
// can be told to fail every write and sync, as a failing or full disk would,
// or every read, or to open files as write-protected.
#pragma once

namespace faulty_vfs {

void install();  // becomes the default file layer of the process
void failWrites(bool on);  // an input/output error
void diskFull(bool on);    // no room left: writes fail, syncs pass
void failReads(bool on);
void readOnly(bool on);    // database files open as the system opens a write-protected file

}  // namespace faulty_vfs
