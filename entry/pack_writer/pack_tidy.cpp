#include "pack_tidy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_owners.h"
#include "pack_file_record.h"

namespace ambrel::pack_writer {

namespace fs = std::filesystem;

using dataset::Status;

namespace {

// The file a write of the number's name reaches: the name, or a link's
// target; empty when the links cannot be followed.
fs::path writtenFileOf(const tables::TableSet& tables, int number) {
    int error = 0;
    const fs::path written = fileio::writtenFile(fileOf(tables, number), error);
    return error == 0 ? written : fs::path();
}

// Folders whose entries changed, to be put on the disk.
class Folders {
public:
    void changed(const fs::path& file) { folders_.insert(file.parent_path()); }
    Status sync() {
        for (const fs::path& folder : folders_)
            if (!syncPackFolder(folder)) return syncFailed(folder);
        folders_.clear();
        return Status::done();
    }

private:
    std::set<fs::path> folders_;
};

class Tidy {
public:
    Tidy(tables::TableSet& tables, const std::set<int>& neverWritten)
        : tables_(tables), neverWritten_(neverWritten), owners_(tables) {}

    Status run() {
        dataset::Table& packFiles = packFilesOf(tables_);
        if (Status s = opened(packFiles); !s.ok()) return s;
        std::vector<FileEntry> doomed, restored;
        std::set<int> superseded, replacing;
        FileChanges changes;
        for (const FileEntry& entry : entriesOf(packFiles)) {
            const bool written = !neverWritten_.contains(entry.number);
            switch (entry.state) {
                case FileState::Superseded:
                    doomed.push_back(entry);
                    superseded.insert(entry.number);
                    continue;
                case FileState::Writing:
                case FileState::Creating:
                    if (!written) break;
                    doomed.push_back(entry);
                    continue;
                case FileState::Replacing:
                    replacing.insert(entry.number);
                    if (written) restored.push_back(entry);
                    break;
                default: continue;
            }
            changes.dropped.push_back(entry.key);
        }
        for (const FileEntry& entry : restored)
            if (Status s = restore(entry); !s.ok()) return s;
        // What own files held that a settled record no longer names goes
        // before the files it replaced: kept on, it could only bring back
        // what is written again elsewhere.
        if (Status s = removeKept([&](int number) { return !replacing.contains(number); }); !s.ok()) return s;
        if (Status s = putBackOrRemoveGoing(superseded); !s.ok()) return s;
        for (const FileEntry& entry : doomed)
            if (Status s = remove(entry, changes); !s.ok()) return s;
        // The files are as they were on the disk before their records go.
        if (Status s = folders_.sync(); !s.ok()) return s;
        if (Status s = commitChanges(packFiles, changes); !s.ok()) return s;
        return removeKept([](int) { return true; });
    }

private:
    // Whether a file recorded for a pack holds its documents and no other
    // pack's (a working-set pack's: documents of the working set, whose
    // marks may be cleared by now); it may go or be written over then. An
    // archived pack's file, recorded when it was written, may hold only
    // documents deleted since. False when it is not there; a failure when
    // it cannot be read.
    Status ownersOnly(const fs::path& file, const PackOwner& owner, bool& only) {
        only = false;
        if (!present(file)) return Status::done();
        std::string text, why;
        if (!readWhole(file, text, why)) return unreadable(file, why);
        only = owners_.shareOf(text, [&](const PackOwner& o) { return owner.archived ? o == owner : !o.archived; })
                   .pack(owner.archived);
        return Status::done();
    }

    Status restore(const FileEntry& entry) {
        const fs::path kept = keptFileOf(tables_, entry.number);
        // Without what it held (removed by hand) the own file stays as it is.
        if (!present(kept)) return Status::done();
        std::string before, why;
        if (!readWhole(kept, before, why)) return unreadable(kept, why);
        const fs::path own = fileOf(tables_, entry.number);
        bool only = false;
        if (Status s = ownersOnly(own, entry.owner, only); !s.ok()) return s;
        // Another pack's documents under the own number are not written over.
        if (present(own) && !only) return Status::done();
        const fileio::WriteResult back = fileio::writeWholeFile(own, before);
        if (!back.ok()) return writeFailed(own, "Файл не удалось вернуть в прежний вид. " + back.reason());
        return Status::done();
    }

    // The record goes with the file; a file that holds another's
    // documents stays, recorded as of no pack.
    Status remove(const FileEntry& entry, FileChanges& changes) {
        const fs::path file = writtenFileOf(tables_, entry.number);
        bool only = false;
        if (!file.empty())
            if (Status s = ownersOnly(file, entry.owner, only); !s.ok()) return s;
        if (!only && !file.empty() && present(file)) {
            changes.restated.emplace_back(entry.key, FileState::OfNoPack);
            return Status::done();
        }
        changes.dropped.push_back(entry.key);
        if (file.empty() || !present(file)) return Status::done();
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) return notRemoved(fileOf(tables_, entry.number), fileio::reasonText(errno));
        folders_.changed(file);
        return Status::done();
    }

    // Files set aside to go while their documents' marks were cleared go
    // once the record says they are superseded; else the marks stayed, and
    // they are put back.
    Status putBackOrRemoveGoing(const std::set<int>& superseded) {
        for (const int number : goingFilesIn(tables_)) {
            const fs::path file = writtenFileOf(tables_, number);
            if (file.empty()) continue;
            const fs::path going = goingFileOf(file);
            if (!present(going)) continue;
            if (superseded.contains(number)) {
                if (::unlink(going.c_str()) != 0 && errno != ENOENT) return notRemoved(going, fileio::reasonText(errno));
            } else if (present(file)) {
                continue;  // a file took its name meanwhile: both stay
            } else if (::rename(going.c_str(), file.c_str()) != 0) {
                return writeFailed(file, "Файл не удалось вернуть на место. " + fileio::reasonText(errno));
            }
            folders_.changed(file);
        }
        return Status::done();
    }

    Status removeKept(const std::function<bool(int)>& which) {
        for (const int number : keptFilesIn(tables_)) {
            if (!which(number)) continue;
            const fs::path kept = keptFileOf(tables_, number);
            if (::unlink(kept.c_str()) != 0 && errno != ENOENT) return notRemoved(kept, fileio::reasonText(errno));
            folders_.changed(kept);
        }
        return folders_.sync();
    }

    tables::TableSet& tables_;
    const std::set<int>& neverWritten_;
    FileOwners owners_;
    Folders folders_;
};

}  // namespace

Status tidyPackFiles(tables::TableSet& tables, const std::set<int>& neverWritten) {
    return Tidy(tables, neverWritten).run();
}

}  // namespace ambrel::pack_writer
