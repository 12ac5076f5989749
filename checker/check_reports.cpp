#include "check_reports.h"

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "folder_lock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskor {
namespace fs = std::filesystem;

namespace {

// Says, by being there, that the pair's temporary files are to take their
// places. Whoever shares the data folder may write it, so it names no
// file: the names are the pair's own, in the data folder itself.
constexpr char kJournal[] = ".veskor-reports.journal";
constexpr std::string_view kJournalMark = "veskor: report pair\n";
// An earlier version wrote the pair's names into it, each ended by a NUL
// character: such a journal is finished as well, its names unread. No
// more than this is read of a journal, whatever it is.
constexpr std::size_t kJournalRead = 64;

QString reportIn(const QString& folder, const char* name) {
    return QDir(folder).filePath(QLatin1String(name));
}

fs::path systemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString userPath(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QString reasonOf(int error) {
    return QString::fromStdString(fileio::reasonText(error));
}

std::function<void(ReportsStep)>& stepHook() {
    static std::function<void(ReportsStep)> hook;
    return hook;
}

void reached(ReportsStep step) {
    if (stepHook()) stepHook()(step);
}

// A report file's place, the file its name in the data folder leads to
// through links (as whole_file.h writes), and the temporary file that
// holds what goes there: hidden beside it, so that a rename puts it in
// place on any disk, and unlike a writer's temporary files, which the
// sweep at start removes unasked: while the journal is there, it is the
// only copy of what goes there. The names are the data folder's own,
// never read from the journal. Nothing, with the system's error number,
// when a link cannot be followed.
struct Place {
    fs::path temporary, target;
};
std::optional<Place> placeOf(const fs::path& folder, const char* name, int& error) {
    const fs::path target = fileio::writtenFile(folder / name, error);
    if (error != 0) return std::nullopt;
    return Place{target.parent_path() / ("." + target.filename().native() + ".pair"), target};
}

void removeTemporaries(const fs::path& folder) {
    for (const char* name : kReportFiles) {
        int error = 0;
        if (const auto place = placeOf(folder, name, error)) ::unlink(place->temporary.c_str());
    }
}

// Puts the names made or moved in the folders on the disk: 0, or the
// system's error number.
int syncFolders(std::vector<fs::path> folders) {
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const fs::path& folder : folders)
        if (!fileio::syncToDisk(folder)) return errno;
    return 0;
}

// Each temporary file still there takes its place (the file that its
// report file's name leads to, through links), and the places are on the
// disk: 0, or the system's error number. One that is gone took its place
// before; a name that is no regular file (a link, a pipe) is not one that
// a put wrote: it goes, and takes no place.
int place(const fs::path& folder) {
    std::vector<fs::path> folders{folder};
    for (const char* name : kReportFiles) {
        int error = 0;
        const auto place = placeOf(folder, name, error);
        if (!place) return error;
        struct stat status {};
        if (::lstat(place->temporary.c_str(), &status) != 0) {
            if (errno == ENOENT) continue;
            return errno;
        }
        if (!S_ISREG(status.st_mode)) {
            ::unlink(place->temporary.c_str());
            continue;
        }
        if (::rename(place->temporary.c_str(), place->target.c_str()) != 0) return errno;
        reached(ReportsStep::Placed);
        folders.push_back(place->target.parent_path());
    }
    return syncFolders(std::move(folders));
}

// What the journal in a folder says of the pair there.
struct Journal {
    enum class State {
        None,        // there is none
        Finish,      // the pair takes its places
        Foreign,     // something else under its name: a link, a pipe, a folder, other content
        Unreadable,  // a file that this user may not read, which may be another's journal
    };
    State state = State::None;
    int error = 0;  // why it cannot be read
};
using JournalState = Journal::State;

// Read without waiting (a pipe, a device) and no further than its first
// bytes (a file without end).
Journal readJournal(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {JournalState::Unreadable, errno};
    if (!S_ISREG(status.st_mode)) return {JournalState::Foreign};
    char bytes[kJournalRead];
    ssize_t got = 0;
    while ((got = ::read(fd, bytes, sizeof bytes)) < 0 && errno == EINTR) {
    }
    if (got < 0) return {JournalState::Unreadable, errno};
    const std::string_view text(bytes, std::size_t(got));
    const bool ours = text == kJournalMark || text.find('\0') != std::string_view::npos;
    return {ours ? JournalState::Finish : JournalState::Foreign};
}

Journal journalIn(const fs::path& folder) {
    const int fd =
        ::open((folder / kJournal).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return {};
        // A link, or a socket.
        if (error == ELOOP || error == ENXIO) return {JournalState::Foreign};
        return {JournalState::Unreadable, error};
    }
    const Journal journal = readJournal(fd);
    ::close(fd);
    return journal;
}

// What a put stopped on the way left in the folder: a pair with its
// journal takes its places, one without goes, and so does whatever has
// the journal's name and is none. Why that could not be done; empty when
// it was, or there was nothing.
QString finishLeft(const fs::path& folder) {
    const fs::path journalPath = folder / kJournal;
    const Journal journal = journalIn(folder);
    switch (journal.state) {
    case JournalState::None: removeTemporaries(folder); return {};
    case JournalState::Unreadable:
        return QStringLiteral("Не удаётся прочитать файл «%1»: %2").arg(userPath(journalPath), reasonOf(journal.error));
    case JournalState::Finish:
        if (const int error = place(folder)) return reasonOf(error);
        break;
    case JournalState::Foreign: removeTemporaries(folder); break;
    }
    if (::unlink(journalPath.c_str()) != 0 && errno != ENOENT)
        return QStringLiteral("Не удаётся удалить файл «%1»: %2").arg(userPath(journalPath), reasonOf(errno));
    return {};
}

// A report file there that this user may not write: why neither goes in.
QString refusal(const QString& into) {
    for (const char* name : kReportFiles) {
        const QString target = reportIn(into, name);
        const int error = fileio::writability(systemPath(target));
        if (error == EACCES || error == EPERM) return QStringLiteral("Файл «%1» доступен только для чтения.").arg(target);
    }
    return {};
}

// Writes each report file of `from` whole into its temporary file, with
// the permissions of the file it is to replace, and puts their names on
// the disk. Why that failed; empty when done. The report files are named
// as the user knows them, by their places in `into`.
QString writeTemporaries(const QString& from, const QString& into, const fs::path& folder) {
    std::vector<fs::path> folders{folder};
    for (const char* name : kReportFiles) {
        QFile report(reportIn(from, name));
        QByteArray content;
        if (report.open(QIODevice::ReadOnly)) content = report.readAll();
        if (report.error() != QFileDevice::NoError)
            return QStringLiteral("Не удаётся прочитать временный файл «%1».").arg(reportIn(into, name));
        int error = 0;
        const auto place = placeOf(folder, name, error);
        if (!place) return reasonOf(error);
        const fileio::WriteResult written =
            fileio::writeWholeFile(place->temporary, {content.constData(), std::size_t(content.size())});
        if (!written.ok()) return QString::fromStdString(written.reason());
        if (struct stat existing {}; ::stat(place->target.c_str(), &existing) == 0)
            (void)::chmod(place->temporary.c_str(), existing.st_mode & 07777);
        reached(ReportsStep::TemporaryWritten);
        folders.push_back(place->temporary.parent_path());
    }
    if (const int error = syncFolders(std::move(folders))) return reasonOf(error);
    return {};
}

// The journal, whole and on the disk. Why it is not; empty when it is.
QString writeJournal(const fs::path& folder) {
    const fileio::WriteResult written = fileio::writeWholeFile(folder / kJournal, kJournalMark);
    if (!written.ok()) return QString::fromStdString(written.reason());
    if (!fileio::syncToDisk(folder)) {
        const int error = errno;
        ::unlink((folder / kJournal).c_str());
        return reasonOf(error);
    }
    return {};
}

}  // namespace

void removeReports(const QString& folder) {
    for (const char* name : kReportFiles) QFile::remove(reportIn(folder, name));
}

ReportsPut putReports(const QString& from, const QString& into) {
    using Outcome = ReportsPut::Outcome;
    const FolderLock lock(into);
    const fs::path folder = systemPath(QDir::cleanPath(into));
    if (QString why = finishLeft(folder); !why.isEmpty()) return {Outcome::NotReplaced, why};
    if (QString why = refusal(into); !why.isEmpty()) return {Outcome::NotReplaced, why};
    QString why = writeTemporaries(from, into, folder);
    if (why.isEmpty()) why = writeJournal(folder);
    if (!why.isEmpty()) {
        removeTemporaries(folder);
        return {Outcome::NotReplaced, why};
    }
    reached(ReportsStep::Journaled);
    // From here on the pair goes in: if not now, then at the next put.
    if (const int placing = place(folder)) return {Outcome::Unfinished, reasonOf(placing)};
    ::unlink((folder / kJournal).c_str());
    return {};
}

void finishStoppedPut(const QString& into) {
    const FolderLock lock(into);
    (void)finishLeft(systemPath(QDir::cleanPath(into)));
}

void setReportsStepHook(std::function<void(ReportsStep)> hook) { stepHook() = std::move(hook); }

}  // namespace veskor
