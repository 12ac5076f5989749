/*
 * A SQLite file layer that wraps the process's default one and passes every call through to it
 * unless a test switch says to fail. install copies the default layer, swaps in its own xOpen and
 * xDelete, enlarges each file handle and registers the copy as the default. xOpen puts the real
 * handle right after a File header and gives SQLite the methods table below, whose write, read,
 * sync and truncate entries check the switches before forwarding. The switches are globals shared
 * by every open file, set through the public setters. Syncs, truncations, deletions and passMoment
 * calls all advance one counter that can kill the process.
 */
#include "faulty_vfs.h"

#include <sqlite3.h>

#include <csignal>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace faulty_vfs {
namespace {

// These flags are read on every call, so turning one on affects files already open.
std::atomic<bool> failing{false};
std::atomic<bool> full{false};
// A growing write subtracts from room and a deletion or truncation adds to it, so room tracks the
// total growth of all files together.
std::atomic<long long> room{-1};  // bytes the files may still grow by; negative: no limit
std::atomic<bool> unreadable{false};
std::atomic<bool> writeProtected{false};
// Matched only in xOpen, so a new failWritesTo value affects only files opened after it is set.
std::string targetedPath;
std::string syncFailingPath;
std::string journalClosingPath;
bool journalClosingArmed = false;  // its file was synced: the commit is on disk
// Zero disables killing; pointsPassed counts only while killPoint is positive.
std::atomic<int> killPoint{0};
std::atomic<int> pointsPassed{0};
// Set once by install; a non-null value also marks the layer as installed.
sqlite3_vfs* real = nullptr;
sqlite3_vfs wrapper;

// base must stay the first member so the sqlite3_file pointer SQLite passes in can be cast back to
// File; the real handle sits right after this struct.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;
    bool targeted;
    const char* name;  // SQLite keeps it until the file is closed
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }
bool writesFail(sqlite3_file* f) { return failing || reinterpret_cast<File*>(f)->targeted; }

void passPoint() {
    // The counter rises only while a kill point is armed and fires once, at equality; SIGKILL
    // cannot be caught, so no destructor runs and the files stay as the last completed call left
    // them.
    if (killPoint > 0 && ++pointsPassed == killPoint) std::raise(SIGKILL);
}

int xClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return unreadable ? SQLITE_IOERR_READ : inner(f)->pMethods->xRead(inner(f), p, n, o);
}
// Whether the file may grow to this size, the room it takes counted off.
bool roomFor(sqlite3_file* f, sqlite3_int64 end) {
    // Example: room 100, file size 4096, a write ending at 4196 grows the file by 100, passes and
    // leaves room 0; a rewrite inside the file grows nothing and always fits. If the size can't be
    // read, the write is refused.
    if (room < 0) return true;
    sqlite3_int64 size = 0;
    if (inner(f)->pMethods->xFileSize(inner(f), &size) != SQLITE_OK) return false;
    const long long growth = end > size ? end - size : 0;
    if (growth > room) return false;
    room -= growth;
    return true;
}
void giveRoomBack(long long bytes) {
    // Nothing is given back while room is unlimited, nor for a zero or negative shrink.
    if (room >= 0 && bytes > 0) room += bytes;
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    // full is checked first, so a full disk reports SQLITE_FULL even when writes are also set to
    // fail.
    if (full || !roomFor(f, o + n)) return SQLITE_FULL;
    return writesFail(f) ? SQLITE_IOERR_WRITE : inner(f)->pMethods->xWrite(inner(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    if (writesFail(f)) return SQLITE_IOERR_TRUNCATE;
    sqlite3_int64 size = 0;
    // The room is given back from the size before truncation; truncating to a larger size yields a
    // negative difference that giveRoomBack ignores.
    if (inner(f)->pMethods->xFileSize(inner(f), &size) == SQLITE_OK) giveRoomBack(size - s);
    const int rc = inner(f)->pMethods->xTruncate(inner(f), s);
    // The point is passed after the truncation, so a kill here leaves the file already shortened.
    passPoint();
    return rc;
}
bool syncsFail(sqlite3_file* f) {
    const char* name = reinterpret_cast<File*>(f)->name;
    // The name is matched on every sync, which is why files already open are affected.
    return !syncFailingPath.empty() && name && std::string_view(name).find(syncFailingPath) != std::string_view::npos;
}
// The sync of the journal that follows the sync of the file itself: the
// commit is on disk by then, and only closing its journal fails.
bool journalClosingFails(sqlite3_file* f) {
    // Sequence: a sync of the matching main file arms the trap, and the next sync of its
    // "-journal" fails once, then the path is cleared so later commits pass.
    const char* name = reinterpret_cast<File*>(f)->name;
    if (journalClosingPath.empty() || !name || std::string_view(name).find(journalClosingPath) == std::string_view::npos)
        return false;
    // The super-journal of a commit over several files is synced before
    // any of them: it is not the file's own commit.
    if (std::string_view(name).find("-mj") != std::string_view::npos) return false;
    if (!std::string_view(name).ends_with("-journal")) {
        journalClosingArmed = true;
        return false;
    }
    if (!journalClosingArmed) return false;
    journalClosingPath.clear();
    journalClosingArmed = false;
    return true;
}
int xSync(sqlite3_file* f, int flags) {
    // Passed before the sync, so a kill at this point leaves that sync undone.
    passPoint();
    return writesFail(f) || syncsFail(f) || journalClosingFails(f) ? SQLITE_IOERR_FSYNC
                                                                    : inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return inner(f)->pMethods->xFileSize(inner(f), s); }
int xLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); }
int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) { return inner(f)->pMethods->xShmMap(inner(f), i, s, e, p); }
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); }

// Version 3 of the methods table, covering shared memory and memory-mapped fetches; those entries
// forward unchanged.
const sqlite3_io_methods methods = {3,         xClose,      xRead,    xWrite,     xTruncate,       xSync,
                                    xFileSize, xLock,       xUnlock,  xCheckReservedLock, xFileControl,
                                    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
                                    xShmUnmap, xFetch,      xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // The real handle takes the space after File that install added to szOsFile.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    file->targeted = name && !targetedPath.empty() && std::string_view(name).find(targetedPath) != std::string_view::npos;
    file->name = name;
    // Only main database files are forced read-only; journals keep the flags SQLite asked for.
    if (writeProtected && (flags & SQLITE_OPEN_MAIN_DB))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // If the real open left no methods, none are set here either, so SQLite will not call xClose
    // on a file that never opened.
    file->base.pMethods = file->inner->pMethods ? &methods : nullptr;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int sync) {
    // Deletions fail only under failWrites; files picked by failWritesTo can still be deleted.
    if (failing) return SQLITE_IOERR_DELETE;
    std::error_code ec;
    // The size is read before deleting so its room can be returned; if it can't be read, no room
    // is given back.
    const auto size = std::filesystem::file_size(name, ec);
    const int rc = real->xDelete(real, name, sync);
    if (rc == SQLITE_OK && !ec) giveRoomBack(static_cast<long long>(size));
    passPoint();
    return rc;
}

}  // namespace

void install() {
    // A second call does nothing, so tests may call it freely.
    if (real) return;
    real = sqlite3_vfs_find(nullptr);
    wrapper = *real;
    wrapper.zName = "faulty";
    // SQLite allocates this many bytes per open file: the File header plus the real layer's
    // handle.
    wrapper.szOsFile = int(sizeof(File)) + real->szOsFile;
    wrapper.pAppData = nullptr;
    wrapper.xOpen = xOpen;
    wrapper.xDelete = xDelete;
    // Non-capturing lambdas convert to the plain function pointers the struct needs; each reaches
    // the real layer through the global.
    wrapper.xAccess = [](sqlite3_vfs*, const char* n, int f, int* r) { return real->xAccess(real, n, f, r); };
    wrapper.xFullPathname = [](sqlite3_vfs*, const char* n, int s, char* o) { return real->xFullPathname(real, n, s, o); };
    wrapper.xDlOpen = [](sqlite3_vfs*, const char* n) { return real->xDlOpen(real, n); };
    wrapper.xDlError = [](sqlite3_vfs*, int n, char* m) { real->xDlError(real, n, m); };
    wrapper.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return real->xDlSym(real, h, s); };
    wrapper.xDlClose = [](sqlite3_vfs*, void* h) { real->xDlClose(real, h); };
    wrapper.xRandomness = [](sqlite3_vfs*, int n, char* o) { return real->xRandomness(real, n, o); };
    wrapper.xSleep = [](sqlite3_vfs*, int m) { return real->xSleep(real, m); };
    wrapper.xCurrentTime = [](sqlite3_vfs*, double* t) { return real->xCurrentTime(real, t); };
    wrapper.xGetLastError = [](sqlite3_vfs*, int n, char* m) { return real->xGetLastError(real, n, m); };
    wrapper.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return real->xCurrentTimeInt64(real, t); };
    wrapper.xSetSystemCall = nullptr;
    wrapper.xGetSystemCall = nullptr;
    wrapper.xNextSystemCall = nullptr;
    // Version 2 stops at xCurrentTimeInt64, so the system-call hooks set to null above are never
    // looked up.
    wrapper.iVersion = 2;
    // The second argument makes this the default layer, so every later sqlite3_open uses it.
    sqlite3_vfs_register(&wrapper, 1);
}

void failWrites(bool on) { failing = on; }
void passMoment() { passPoint(); }

void killAtPoint(int n) {
    // The count restarts so n is counted from this call.
    pointsPassed = 0;
    killPoint = n;
}
void diskFull(bool on) { full = on; }
void roomLeft(long long bytes) { room = bytes; }
void failReads(bool on) { unreadable = on; }
void readOnly(bool on) { writeProtected = on; }
void failWritesTo(const std::string& pathPart) { targetedPath = pathPart; }
void failSyncsTo(const std::string& pathPart) { syncFailingPath = pathPart; }
void failJournalClosing(const std::string& pathPart) {
    journalClosingPath = pathPart;
    // Disarmed so a main-file sync seen under an earlier path does not count for the new one.
    journalClosingArmed = false;
}

}  // namespace faulty_vfs
