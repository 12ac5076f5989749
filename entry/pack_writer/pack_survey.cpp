#include "pack_survey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "file_output/whole_file.h"
#include "file_owners.h"
#include "pack_file_record.h"
#include "pack_tidy.h"

namespace ambrel::pack_writer {

namespace fs = std::filesystem;

using dataset::Status;
using tables::TableId;

namespace {

// A file read by the survey whose documents are a pack's.
struct PackFile {
    int number = 0;
    std::string text;
    struct timespec written {};
};

bool before(const PackFile& a, const PackFile& b) {
    if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec < b.written.tv_sec;
    if (a.written.tv_nsec != b.written.tv_nsec) return a.written.tv_nsec < b.written.tv_nsec;
    return a.number < b.number;
}

struct timespec modified(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mtim : timespec{};
}

// What a file the survey could read holds, or nothing.
std::optional<std::string> textOf(const fs::path& file) {
    std::string text, why;
    return readWhole(file, text, why) ? std::optional(std::move(text)) : std::nullopt;
}

class Survey {
public:
    explicit Survey(tables::TableSet& tables) : tables_(tables), packs_(tables), owners_(tables) {}

    Status run(PackFileSurvey& survey) {
        dataset::Table& packFiles = packFilesOf(tables_);
        if (Status s = opened(packFiles); !s.ok()) return s;
        const std::set<int> present = packFilesIn(packFolder(tables_.dataFolder()), tables_.noPersonalNumbers());
        survey.files = int(present.size());
        const std::vector<FileEntry> entries = entriesOf(packFiles);
        std::set<int> accounted;
        std::map<int, std::int64_t> reread;  // held by a pack that is gone: by number, the record
        for (const FileEntry& entry : entries) {
            const bool there = present.contains(entry.number);
            switch (entry.state) {
                case FileState::OfNoPack:
                    // A file loaded into the archive is that pack's own now.
                    if (!there || packs_.archivedNumber(entry.number) || packs_.carried(entry.number))
                        changes_.dropped.push_back(entry.key);
                    else
                        accounted.insert(entry.number);
                    break;
                case FileState::Held:
                    if (packs_.present(entry.owner)) accounted.insert(entry.number);
                    else if (there) reread[entry.number] = entry.key;
                    else changes_.dropped.push_back(entry.key);
                    break;
                default: accounted.insert(entry.number);
            }
        }

        std::string failures;
        std::map<std::pair<bool, std::int64_t>, std::vector<PackFile>> ofPacks;
        for (const int number : present) {
            if (accounted.contains(number) || packs_.archivedNumber(number) || packs_.carried(number)) continue;
            ++survey.read;
            if (const auto it = reread.find(number); it != reread.end()) changes_.dropped.push_back(it->second);
            const fs::path file = fileOf(tables_, number);
            std::string text, why;
            if (!readWhole(file, text, why)) {
                ++survey.unreadable;
                failures += (failures.empty() ? "" : "\r") + unreadable(file, why).message();
                continue;
            }
            const FileVerdict verdict = owners_.ownerOf(text);
            switch (verdict.kind) {
                case FileVerdict::Kind::Pack:
                    ofPacks[{verdict.owner.archived, verdict.owner.key}].push_back({number, std::move(text), modified(file)});
                    break;
                case FileVerdict::Kind::Unmarked:
                    ++survey.unmarked;
                    changes_.added.push_back({0, number, PackOwner::working(number), FileState::Superseded});
                    break;
                case FileVerdict::Kind::Unknown:
                    ++survey.ofNoPack;
                    changes_.added.push_back({0, number, {}, FileState::OfNoPack});
                    break;
            }
        }
        for (auto& [key, files] : ofPacks) recordPackFiles({key.first, key.second}, files, entries, accounted, survey);
        if (Status s = commitChanges(packFiles, changes_); !s.ok()) return s;
        return failures.empty() ? Status::done() : Status::failed(failures);
    }

private:
    // A pack's files found by the survey are its own, but one whose
    // documents all stand in a file of the pack read before it (its own
    // number's first, then its recorded files, then the oldest found
    // first) is what a stopped writer left of the pack written again: it
    // is to go. None is measured against one that is to go, so no two
    // files take each other's documents away.
    void recordPackFiles(const PackOwner& owner, std::vector<PackFile>& files, const std::vector<FileEntry>& entries,
                         const std::set<int>& accounted, PackFileSurvey& survey) {
        StandingDocuments earlier;
        if (int own = 0; ownNumber(owner, own))
            if (auto text = textOf(fileOf(tables_, own))) earlier.add(*text);
        for (const FileEntry& entry : entries)
            if (entry.owner == owner && entry.state == FileState::Held && accounted.contains(entry.number))
                if (auto text = textOf(fileOf(tables_, entry.number))) earlier.add(*text);
        std::sort(files.begin(), files.end(), before);
        for (const PackFile& file : files) {
            if (earlier.holdAll(file.text)) {
                ++survey.unmarked;
                changes_.added.push_back({0, file.number, owner, FileState::Superseded});
                continue;
            }
            ++survey.held;
            changes_.added.push_back({0, file.number, owner, FileState::Held});
            earlier.add(file.text);
        }
    }

    bool ownNumber(const PackOwner& owner, int& number) const {
        if (!owner.archived) return (number = int(owner.key)) != 0;
        const Packs::Archived* pack = packs_.find(owner.key);
        return pack && (number = pack->number) != 0;
    }

    tables::TableSet& tables_;
    const Packs packs_;
    FileOwners owners_;
    FileChanges changes_;
};

// Where no record is left to tell whether an archived pack's own file was
// written whole, what the file held is put back: its documents stand in
// that and in its earlier parts, which the survey then finds held. A kept
// file of a number that is no archived pack's goes; one beside a file that
// holds another pack's documents stays, as that file does.
Status putBackKeptFiles(tables::TableSet& tables) {
    const Packs packs(tables);
    FileOwners owners(tables);
    bool changed = false;
    for (const int number : keptFilesIn(tables)) {
        const fs::path kept = keptFileOf(tables, number), own = fileOf(tables, number);
        PackOwner owner;
        if (packs.ownerOfNumber(number, owner) && owner.archived) {
            std::string before, now, why;
            if (!readWhole(kept, before, why)) return unreadable(kept, why);
            if (present(own)) {
                if (!readWhole(own, now, why)) return unreadable(own, why);
                if (!owners.shareOf(now, [&](const PackOwner& o) { return o == owner; }).pack(false)) continue;
            }
            const fileio::WriteResult back = fileio::writeWholeFile(own, before);
            if (!back.ok()) return writeFailed(own, "Файл не удалось вернуть в прежний вид. " + back.reason());
        }
        if (::unlink(kept.c_str()) != 0 && errno != ENOENT) return notRemoved(kept, fileio::reasonText(errno));
        changed = true;
    }
    const fs::path folder = packFolder(tables.dataFolder());
    if (changed && !syncPackFolder(folder)) return syncFailed(folder);
    return Status::done();
}

// What a survey after a lost or damaged record made of the files.
std::string told(dataset::OpenReport::Outcome outcome, const PackFileSurvey& found, const Status& s) {
    std::string text = outcome == dataset::OpenReport::Outcome::Created
                           ? "Записи о файлах пачек папки EZUL не было: папка данных прежней версии программы, или "
                             "запись утеряна."
                           : "Запись о файлах пачек папки EZUL была повреждена.";
    if (!s.ok() && found.unreadable == 0)
        return text + "\nПрочитать файлы пачек не удалось, это будет сделано при следующем формировании.\n" +
               s.message();
    text += "\nОна составлена заново по самим файлам. Файлов пачек в папке: " + std::to_string(found.files) + ".";
    if (found.read == 0) return text + "\nВсе они — файлы пачек под своими номерами.";
    text += "\nПрочитаны файлы, которых не знала запись: " + std::to_string(found.read) + ".";
    const std::pair<int, const char*> kinds[] = {
        {found.held, "в них записаны документы пачек оперативных данных и архива, за которыми они и записаны"},
        {found.unmarked, "они остались от прерванного формирования и удалены"},
        {found.ofNoPack, "в них записаны документы, которых нет ни в оперативных данных, ни в архиве: они оставлены "
                         "как есть, и их номера не будут даны другим пачкам"},
        {found.unreadable, "прочитать их не удалось: они будут прочитаны при следующем формировании"},
    };
    for (const auto& [count, what] : kinds)
        if (count > 0) text += "\n" + std::to_string(count) + ": " + what + ".";
    if (!s.ok()) text += "\n" + s.message();
    return text;
}

}  // namespace

Status surveyPackFiles(tables::TableSet& tables, PackFileSurvey* found) {
    PackFileSurvey survey;
    Status s = Survey(tables).run(survey);
    if (found) *found = survey;
    return s;
}

Status putRightPackFiles(tables::TableSet& tables) {
    Status s = surveyPackFiles(tables);
    if (s.ok()) s = tidyPackFiles(tables);
    return s;
}

std::string putRightAfterOpening(tables::TableSet& tables) {
    using Outcome = dataset::OpenReport::Outcome;
    const Outcome outcome = tables.openOutcome(TableId::PackFiles);
    std::string text;
    if (outcome == Outcome::Created || outcome == Outcome::SetAside) {
        PackFileSurvey found;
        const Status back = putBackKeptFiles(tables);
        // A kept copy not put back is not to be taken for one a record
        // settled: the tidy, which removes those, waits.
        if (!back.ok()) return told(outcome, found, back);
        const Status s = surveyPackFiles(tables, &found);
        if (!s.ok() || found.files > 0) text = told(outcome, found, s);
    } else if (const Status s = surveyPackFiles(tables); !s.ok()) {
        text = "Файлы пачек папки EZUL прочитать не удалось: они будут прочитаны при следующем формировании.\n" +
               s.message();
    }
    // What the record says is put right, whatever the files it does not
    // know are.
    if (const Status s = tidyPackFiles(tables); !s.ok())
        text += (text.empty() ? "" : "\n") +
                std::string("То, что осталось в папке EZUL от прерванного формирования, убрать не удалось: это будет "
                            "сделано при следующем формировании.\n") +
                s.message();
    return text;
}

}  // namespace ambrel::pack_writer
