#include "pack_survey.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "file_owners.h"
#include "pack_file_record.h"
#include "pack_tidy.h"

namespace ambrel::pack_writer {

namespace fs = std::filesystem;

using dataset::Status;
using tables::TableId;

namespace {

class Survey {
public:
    explicit Survey(tables::TableSet& tables)
        : tables_(tables), packs_(tables), owners_(tables), folder_(listPackFolder(tables)) {}

    Status run(PackFileSurvey& survey) {
        dataset::Table& packFiles = packFilesOf(tables_);
        if (Status s = opened(packFiles); !s.ok()) return s;
        survey_ = &survey;
        for (const auto& [number, name] : folder_.names) survey.files += folder_.isFile(number);
        std::set<int> waiting;  // a file of the number waits beside it: the tidy sees to it
        for (const auto& [number, file] : folder_.staged) waiting.insert(number);
        for (const auto& [number, file] : folder_.going) waiting.insert(number);

        // An earlier build's record, or one of a file that is gone, goes:
        // what is there is read anew.
        std::vector<FileEntry> kept;
        for (const FileEntry& entry : entriesOf(packFiles)) {
            const bool there = folder_.isFile(entry.number);
            const bool waits = entry.state == FileState::Superseded ||
                               (entry.state == FileState::Held && waiting.contains(entry.number));
            if (knownState(entry.state) && (there || waits)) kept.push_back(entry);
            else changes_.dropped.push_back(entry.key);
        }
        std::set<int> accounted;
        for (const FileEntry& entry : kept) {
            accounted.insert(entry.number);
            if (folder_.isFile(entry.number)) reweigh(entry);
        }
        for (const auto& [number, name] : folder_.names)
            if (folder_.isFile(number) && !accounted.contains(number)) weighNew(number);
        for (auto& [owner, files] : ofPacks_) recordPackFiles({owner.first, owner.second}, files, kept);
        return commitChanges(packFiles, changes_);
    }

private:
    // What a file holds, as the survey records it.
    struct Weighed {
        bool gone = false;
        FileState state = FileState::OfNoPack;
        PackOwner owner;
        FileStamp stamp;
        std::string why;
    };

    Weighed weigh(int number, std::string* kept = nullptr) {
        std::string text;
        const FileRead read = readPackFile(folder_.find(number)->written, text);
        Weighed out;
        out.why = read.why;
        switch (read.outcome) {
            case FileRead::Outcome::Absent: out.gone = true; return out;
            case FileRead::Outcome::Failed: out.state = FileState::Unreadable; return out;
            case FileRead::Outcome::TooLarge: return out;
            case FileRead::Outcome::Read: break;
        }
        out.stamp = stampOf(text);
        if (const std::optional<PackOwner> owner = owners_.ownerOf(text, out.why)) {
            out.state = FileState::Held;
            out.owner = *owner;
        }
        if (kept) *kept = std::move(text);
        return out;
    }

    void count(const Weighed& w) {
        ++survey_->read;
        ++(w.state == FileState::Held ? survey_->held : w.state == FileState::Unreadable ? survey_->unreadable
                                                                                         : survey_->ofNoPack);
    }

    void tellOf(int number, const Weighed& w) {
        const fs::path name = fileOf(tables_, number);
        if (w.state == FileState::Unreadable) tell(survey_->told, unreadable(name, w.why).message());
        else if (w.state == FileState::OfNoPack) tell(survey_->told, keptText(name, w.why));
    }

    void weighNew(int number) {
        std::string text;
        const Weighed w = weigh(number, &text);
        if (w.gone) return;
        if (w.state == FileState::Held) {
            ofPacks_[{w.owner.archived, w.owner.key}].push_back({number, w.stamp, modified(number), std::move(text)});
            return;
        }
        count(w);
        tellOf(number, w);
        changes_.added.push_back({0, number, w.owner, w.state, w.stamp});
    }

    // A file found to be a pack's.
    struct Found {
        int number;
        FileStamp stamp;
        timespec written;
        std::string text;
    };

    timespec modified(int number) const {
        struct stat st {};
        return ::stat(folder_.find(number)->written.c_str(), &st) == 0 ? st.st_mtim : timespec{};
    }

    // A pack's files found by the survey are its own, but one whose
    // documents all stand in another file of the pack (its own number's
    // first, then those it holds, then the oldest found first) is what a
    // stopped writer left of the pack written again, or a copy: it goes,
    // and loses nothing. None is measured against one that goes.
    void recordPackFiles(const PackOwner& owner, std::vector<Found>& files, const std::vector<FileEntry>& kept) {
        const int own = ownNumber(owner);
        StandingDocuments earlier;
        std::vector<int> held;
        for (const FileEntry& entry : kept)
            if (entry.owner == owner && entry.state == FileState::Held && folder_.isFile(entry.number))
                held.push_back(entry.number);
        std::stable_partition(held.begin(), held.end(), [own](int number) { return number == own; });
        for (const int number : held)
            if (std::string text; readPackFile(folder_.find(number)->written, text).outcome == FileRead::Outcome::Read)
                earlier.add(text);
        std::sort(files.begin(), files.end(), [own](const Found& a, const Found& b) {
            if ((a.number == own) != (b.number == own)) return a.number == own;
            if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec < b.written.tv_sec;
            if (a.written.tv_nsec != b.written.tv_nsec) return a.written.tv_nsec < b.written.tv_nsec;
            return a.number < b.number;
        });
        for (const Found& file : files) {
            ++survey_->read;
            if (earlier.holdAll(file.text)) {
                ++survey_->duplicates;
                changes_.added.push_back({0, file.number, owner, FileState::Superseded, file.stamp});
                continue;
            }
            ++survey_->held;
            changes_.added.push_back({0, file.number, owner, FileState::Held, file.stamp});
            earlier.add(file.text);
        }
    }

    int ownNumber(const PackOwner& owner) const {
        if (!owner.archived) return int(owner.key);
        const Packs::Archived* pack = packs_.find(owner.key);
        return pack ? pack->number : 0;
    }

    // An entry whose file is there, weighed again where what it says may
    // no longer hold: a file of no pack whose number a pack now claims (a
    // file loaded into the archive is that pack's own), one that could not
    // be read, one held by a pack that is gone. A working-set pack gone
    // (its documents written, declined and deleted) leaves its file to go,
    // while it is what was written.
    void reweigh(const FileEntry& entry) {
        const bool claimed = packs_.archivedNumber(entry.number) || packs_.carried(entry.number);
        switch (entry.state) {
            case FileState::OfNoPack:
                if (!claimed) return;
                break;
            case FileState::Unreadable: break;
            case FileState::Held:
                if (packs_.present(entry.owner)) return;
                if (!entry.owner.archived) {
                    const Judgement judged = judgeFile(folder_.find(entry.number)->written, entry.stamp, entry.owner, owners_);
                    if (judged.kind == Judgement::Kind::Ours) {
                        changes_.restated.push_back({entry.key, entry.number, entry.owner, FileState::Superseded, judged.stamp});
                        return;
                    }
                }
                break;
            default: return;
        }
        const Weighed w = weigh(entry.number);
        if (w.gone || (w.state == entry.state && w.owner == entry.owner)) return;
        // A file of no pack that stays so is not told again.
        if (w.state == FileState::OfNoPack && entry.state == FileState::OfNoPack) return;
        count(w);
        tellOf(entry.number, w);
        changes_.restated.push_back({entry.key, entry.number, w.owner, w.state, w.stamp});
    }

    tables::TableSet& tables_;
    const Packs packs_;
    FileOwners owners_;
    const PackFolder folder_;
    FileChanges changes_;
    std::map<std::pair<bool, std::int64_t>, std::vector<Found>> ofPacks_;  // by owner
    PackFileSurvey* survey_ = nullptr;
};

// What a survey after a lost or damaged record made of the files.
std::string summary(dataset::OpenReport::Outcome outcome, const PackFileSurvey& found, const Status& s) {
    std::string text = outcome == dataset::OpenReport::Outcome::Created
                           ? "Записи о файлах пачек папки EZUL не было: папка данных прежней версии программы, или "
                             "запись утеряна."
                           : "Запись о файлах пачек папки EZUL была повреждена.";
    if (!s.ok()) return text + "\nПрочитать файлы пачек не удалось, это будет сделано при следующем формировании.\n" + s.message();
    text += "\nОна составлена заново по самим файлам. Файлов пачек в папке: " + std::to_string(found.files) + ".";
    if (found.read == 0) return text + "\nВсе они — файлы пачек под своими номерами.";
    text += "\nПрочитаны файлы, которых не знала запись: " + std::to_string(found.read) + ".";
    const std::pair<int, const char*> kinds[] = {
        {found.held, "в них записаны документы пачек оперативных данных и архива в их нынешнем виде, и они "
                     "записаны за этими пачками"},
        {found.duplicates, "все документы в них есть в другом файле той же пачки: они удалены"},
        {found.ofNoPack, "они оставлены как есть, и их номера не будут даны другим пачкам"},
        {found.unreadable, "прочитать их не удалось: они будут прочитаны при следующем формировании"},
    };
    for (const auto& [count, what] : kinds)
        if (count > 0) text += "\n" + std::to_string(count) + ": " + what + ".";
    return text;
}

}  // namespace

Status surveyPackFiles(tables::TableSet& tables, PackFileSurvey* found) {
    PackFileSurvey survey;
    Status s = Survey(tables).run(survey);
    if (found) *found = survey;
    return s;
}

Status putRightPackFiles(tables::TableSet& tables, std::string& told) {
    PackFileSurvey found;
    Status s = surveyPackFiles(tables, &found);
    if (s.ok()) tell(told, found.told);
    if (s.ok()) s = tidyPackFiles(tables, told);
    return s;
}

std::string putRightAfterOpening(tables::TableSet& tables) {
    using Outcome = dataset::OpenReport::Outcome;
    const Outcome outcome = tables.openOutcome(TableId::PackFiles);
    PackFileSurvey found;
    const Status s = surveyPackFiles(tables, &found);
    std::string text;
    if (outcome == Outcome::Created || outcome == Outcome::SetAside) {
        if (!s.ok() || found.files > 0) text = summary(outcome, found, s);
    } else if (!s.ok()) {
        text = "Файлы пачек папки EZUL прочитать не удалось: они будут прочитаны при следующем формировании.\n" +
               s.message();
    }
    tell(text, found.told);
    // What the record says is put right, whatever the files it does not
    // know are.
    std::string tidied;
    if (const Status t = tidyPackFiles(tables, tidied); !t.ok())
        tell(text, "То, что осталось в папке EZUL от прерванного формирования, убрать не удалось: это будет "
                   "сделано при следующем формировании.\n" +
                       t.message());
    tell(text, tidied);
    return text;
}

}  // namespace ambrel::pack_writer
