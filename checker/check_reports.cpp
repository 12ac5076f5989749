#include "check_reports.h"

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "folder_lock.h"
#include "whole_read.h"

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
#include <utility>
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

// Whether this user may put a file in the place of what a name holds: in
// a folder with the sticky bit (a shared folder, mode 1777) only the owner
// of the name or of the folder may. The system lets some users more
// (root); a put that counted on it and then could not would stop halfway.
bool mayReplace(const fs::path& name, const struct stat& named) {
    struct stat folder {};
    if (::stat(name.parent_path().c_str(), &folder) != 0) return true;  // the put's writes then say why
    return (folder.st_mode & S_ISVTX) == 0 || named.st_uid == ::geteuid() || folder.st_uid == ::geteuid();
}

// What keeps a report file from going into its place: a folder there,
// another user's file or link that this user may not replace, a file this
// user may not write. Empty when nothing does. Another user's link is not
// followed (whole_file.h): the report takes its place.
QString inTheWay(const fs::path& folder, const char* name) {
    int error = 0;
    const auto place = placeOf(folder, name, error);
    if (!place) return reasonOf(error);
    struct stat named {};
    if (::lstat(place->target.c_str(), &named) != 0) return {};  // nothing there, or the writes say why
    const QString target = userPath(place->target);
    if (S_ISDIR(named.st_mode)) return QStringLiteral("«%1» — это папка, а не файл.").arg(target);
    if (!mayReplace(place->target, named))
        return QStringLiteral("Файл «%1» принадлежит другому пользователю: заменить его в этой папке нельзя.").arg(target);
    if (S_ISLNK(named.st_mode)) return {};
    const int writable = fileio::writability(place->target);
    if (writable == EACCES || writable == EPERM) return QStringLiteral("Файл «%1» доступен только для чтения.").arg(target);
    return {};
}

// Why neither report file goes in; empty when both may.
QString refusal(const fs::path& folder) {
    for (const char* name : kReportFiles)
        if (QString why = inTheWay(folder, name); !why.isEmpty()) return why;
    return {};
}

// A file the put made, held open while the put runs: whoever shares the
// folder may put something else under its name meanwhile, so the name is
// trusted only while it still names this file.
class MadeFile {
public:
    MadeFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    MadeFile(MadeFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}
    MadeFile& operator=(MadeFile&&) = delete;
    ~MadeFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    const fs::path& path() const { return path_; }
    int fd() const { return fd_; }
    bool inPlace() const {
        struct stat held {}, named {};
        return ::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
               held.st_ino == named.st_ino;
    }

private:
    fs::path path_;
    int fd_;
};

// Makes the put's own file under a name, new, with the permissions given
// and the content on the disk: whatever the name held goes first, and
// nothing is ever written through a link or into a file someone else
// made. Nothing, with why in `why`, when it cannot be made.
std::optional<MadeFile> makeOwn(const fs::path& path, std::string_view content, mode_t mode, QString& why) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        why = QStringLiteral("Не удаётся удалить файл «%1»: %2").arg(userPath(path), reasonOf(error));
        return std::nullopt;
    }
    const int fd = fileio::writeNewFile(path, content, mode);
    if (fd >= 0) return MadeFile(path, fd);
    why = -fd == EEXIST ? QStringLiteral("Не удаётся создать файл «%1»: %2").arg(userPath(path), reasonOf(EEXIST))
                        : QString::fromStdString(fileio::reasonMakingIn(path.parent_path(), -fd));
    return std::nullopt;
}

// The permissions of the file in a report file's place, which the report
// keeps; nothing where there is none, or another user's link.
std::optional<mode_t> keptMode(const fs::path& target) {
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0 || S_ISLNK(existing.st_mode)) return std::nullopt;
    return existing.st_mode & 07777;
}

// Writes each report file of `from` into a temporary file of its own, made
// new, with the permissions of the file it is to replace from the first,
// and puts their names on the disk. Why that failed; empty when done.
QString writeTemporaries(const QString& from, const fs::path& folder, std::vector<MadeFile>& made) {
    std::vector<fs::path> folders{folder};
    for (const char* name : kReportFiles) {
        QByteArray content;
        if (const int error = readWhole(reportIn(from, name), content))
            return QStringLiteral("Не удаётся прочитать отчёт проверки: %1").arg(reasonOf(error));
        int error = 0;
        const auto place = placeOf(folder, name, error);
        if (!place) return reasonOf(error);
        // Made with the permissions it is to have, so that a report that
        // only its owner may read never stands open to others meanwhile;
        // set again past what the umask took.
        const std::optional<mode_t> kept = keptMode(place->target);
        QString why;
        auto file = makeOwn(place->temporary, {content.constData(), std::size_t(content.size())},
                            kept.value_or(0666), why);
        if (!file) return why;
        if (kept) (void)::fchmod(file->fd(), *kept);
        made.push_back(std::move(*file));
        reached(ReportsStep::TemporaryWritten);
        folders.push_back(place->temporary.parent_path());
    }
    if (const int error = syncFolders(std::move(folders))) return reasonOf(error);
    return {};
}

// The journal, made new and on the disk. Why it is not; empty when it is.
QString writeJournal(const fs::path& folder) {
    QString why;
    if (!makeOwn(folder / kJournal, kJournalMark, 0666, why)) return why;
    if (!fileio::syncToDisk(folder)) {
        const int error = errno;
        ::unlink((folder / kJournal).c_str());
        return reasonOf(error);
    }
    return {};
}

// Why the put's temporary files may not take their places: one of their
// names no longer names the file the put made. Empty when all do.
QString notInPlace(const std::vector<MadeFile>& made) {
    for (const MadeFile& file : made)
        if (!file.inPlace()) return QStringLiteral("Файл «%1» подменён во время записи отчёта.").arg(userPath(file.path()));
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
    const fs::path journal = folder / kJournal;
    if (QString why = finishLeft(folder); !why.isEmpty()) return {Outcome::NotReplaced, why};
    if (QString why = refusal(folder); !why.isEmpty()) return {Outcome::NotReplaced, why};
    std::vector<MadeFile> made;
    QString why = writeTemporaries(from, folder, made);
    if (why.isEmpty()) why = writeJournal(folder);
    if (why.isEmpty()) reached(ReportsStep::Journaled);
    if (why.isEmpty()) why = notInPlace(made);
    if (!why.isEmpty()) {
        // The journal goes first: without it, what is left goes at the
        // next put or start, whatever stops this one.
        ::unlink(journal.c_str());
        removeTemporaries(folder);
        return {Outcome::NotReplaced, why};
    }
    // From here on the pair goes in: if not now, then at the next put.
    if (const int placing = place(folder)) return {Outcome::Unfinished, reasonOf(placing)};
    ::unlink(journal.c_str());
    return {};
}

void finishStoppedPut(const QString& into) {
    const FolderLock lock(into);
    (void)finishLeft(systemPath(QDir::cleanPath(into)));
}

void setReportsStepHook(std::function<void(ReportsStep)> hook) { stepHook() = std::move(hook); }

}  // namespace veskor
