#include "pack_tidy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>

#include "file_output/system_errors.h"
#include "file_owners.h"
#include "pack_file_record.h"

namespace ambrel::pack_writer {

namespace fs = std::filesystem;

using dataset::Status;

namespace {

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

// The file a hidden one waits beside: its name without the dot before and
// the suffix after.
fs::path besideOf(const fs::path& hidden) {
    const std::string name = hidden.filename().native();
    const std::size_t dot = name.rfind('.');
    return hidden.parent_path() / name.substr(1, dot - 1);
}

class Tidy {
public:
    explicit Tidy(tables::TableSet& tables) : tables_(tables), owners_(tables), folder_(listPackFolder(tables)) {}

    Status run(std::string& told) {
        dataset::Table& packFiles = packFilesOf(tables_);
        if (Status s = opened(packFiles); !s.ok()) return s;
        entries_ = entriesOf(packFiles);
        for (const auto& [number, staged] : folder_.staged) placeOrRemove(number, staged);
        for (const auto& [number, going] : folder_.going) removeOrPutBack(number, going);
        for (const FileEntry& entry : entries_)
            if (entry.state == FileState::Superseded) removeSuperseded(entry, told);
        // The files are as they are on the disk before their records change.
        if (Status s = folders_.sync(); !s.ok()) return s;
        if (Status s = commitChanges(packFiles, changes_); !s.ok()) return s;
        return failure_;
    }

private:
    bool recorded(int number, FileState state, const FileStamp& stamp) const {
        if (!stamp.known()) return false;
        for (const FileEntry& entry : entries_)
            if (entry.number == number && entry.state == state && entry.stamp == stamp) return true;
        return false;
    }

    // Whether the record holds a file of the number as it stands, for a
    // pack that is there.
    bool held(int number, const FileStamp& stamp) {
        for (const FileEntry& entry : entries_)
            if (entry.number == number && entry.state == FileState::Held && stamp.known() && entry.stamp == stamp &&
                packs().present(entry.owner))
                return true;
        return false;
    }

    // Read when a file waiting for its name first asks: most tidies find
    // none, and the working set may be large.
    const Packs& packs() {
        if (!packs_) packs_.emplace(tables_);
        return *packs_;
    }

    bool markedIn(const std::string& text) {
        std::string why;
        const std::optional<PackOwner> owner = owners_.ownerOf(text, why);
        return owner && !owner->archived && owner->key != 0;
    }

    void failed(Status s) {
        if (failure_.ok()) failure_ = std::move(s);
    }

    void remove(const fs::path& file, const fs::path& told) {
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) return failed(notRemoved(told, fileio::reasonText(errno)));
        folders_.changed(file);
    }

    // A file written for a pack takes its name once the record holds it
    // (a working-set pack's, while its documents carry its number), in
    // place of nothing or of the file it supersedes; else it goes. With no
    // record of it (the record lost), a working-set pack's file takes its
    // name where its documents are marked as packed in it.
    void placeOrRemove(int number, const fs::path& staged) {
        if (!ownHiddenFile(staged)) return;
        const fs::path target = besideOf(staged);
        std::string text;
        if (held(number, stampOfFile(staged, &text)) || markedIn(text)) {
            const FileStamp there = stampOfFile(target);
            if (!present(target) || recorded(number, FileState::Superseded, there)) {
                if (::rename(staged.c_str(), target.c_str()) != 0)
                    return failed(writeFailed(target, "Файл не удалось поставить на место. " + fileio::reasonText(errno)));
                folders_.changed(target);
                return;
            }
        }
        remove(staged, staged);
    }

    // A file set aside goes once the record says it is superseded; else
    // its documents' marks stayed, and it is put back: where the record
    // holds it, or, with no record of it, where its documents are a pack's
    // as they stand.
    void removeOrPutBack(int number, const fs::path& going) {
        if (!ownHiddenFile(going)) return;
        std::string text;
        const FileStamp stamp = stampOfFile(going, &text);
        if (recorded(number, FileState::Superseded, stamp)) return remove(going, going);
        const fs::path target = besideOf(going);
        if (present(target)) return;  // a file took its name meanwhile: both stay
        std::string why;
        if (recorded(number, FileState::Held, stamp) || owners_.ownerOf(text, why)) {
            if (::rename(going.c_str(), target.c_str()) != 0)
                return failed(writeFailed(target, "Файл не удалось вернуть на место. " + fileio::reasonText(errno)));
            folders_.changed(target);
            return;
        }
        remove(going, going);
    }

    // A file recorded to go goes while it is its pack's; one that its
    // pack's new file replaced is already gone.
    void removeSuperseded(const FileEntry& entry, std::string& told) {
        const fs::path name = fileOf(tables_, entry.number);
        if (!folder_.isFile(entry.number)) return changes_.dropped.push_back(entry.key);
        const fs::path written = folder_.find(entry.number)->written;
        const Judgement judged = judgeFile(written, entry.stamp, entry.owner, owners_);
        if (judged.kind == Judgement::Kind::Absent || recorded(entry.number, FileState::Held, judged.stamp))
            return changes_.dropped.push_back(entry.key);
        switch (judged.kind) {
            case Judgement::Kind::Ours:
                if (::unlink(written.c_str()) != 0 && errno != ENOENT)
                    return failed(notRemoved(name, fileio::reasonText(errno)));
                folders_.changed(written);
                changes_.dropped.push_back(entry.key);
                return;
            case Judgement::Kind::NotOurs: {
                FileEntry kept = entry;
                kept.state = FileState::OfNoPack;
                kept.owner = {};
                changes_.restated.push_back(kept);
                tell(told, keptText(name, judged.why));
                return;
            }
            default: return failed(unreadable(name, judged.why));
        }
    }

    static bool present(const fs::path& file) {
        std::error_code ec;
        return fs::exists(fs::symlink_status(file, ec));
    }

    tables::TableSet& tables_;
    std::optional<Packs> packs_;
    FileOwners owners_;
    const PackFolder folder_;
    std::vector<FileEntry> entries_;
    FileChanges changes_;
    Folders folders_;
    Status failure_;
};

}  // namespace

Status tidyPackFiles(tables::TableSet& tables, std::string& told) { return Tidy(tables).run(told); }

}  // namespace ambrel::pack_writer
