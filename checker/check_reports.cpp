#include "check_reports.h"

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "folder_lock.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace veskor {
namespace fs = std::filesystem;

namespace {

// Names the pair being put while its report files take their places.
constexpr char kJournal[] = ".veskor-reports.journal";

// A report file's place, and the temporary file beside it that holds what
// goes there.
struct Placing {
    fs::path temporary, target;
};
using Pair = std::vector<Placing>;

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

// Hidden beside its place, and unlike a writer's temporary files
// (whole_file.h), which the sweep at start removes unasked: while a
// journal names it, it is the only copy of what goes there.
fs::path temporaryBeside(const fs::path& target) {
    return target.parent_path() / ("." + target.filename().native() + ".pair");
}

// Where the report files of the folder go: the files their names there
// name, written through links as whole_file.h writes them. Empty, with the
// system's error number, when a link cannot be followed.
Pair placesIn(const fs::path& folder, int& error) {
    Pair pair;
    for (const char* name : kReportFiles) {
        const fs::path target = fileio::writtenFile(folder / name, error);
        if (error != 0) return {};
        pair.push_back({temporaryBeside(target), target});
    }
    return pair;
}

void removeTemporaries(const Pair& pair) {
    for (const Placing& placing : pair) ::unlink(placing.temporary.c_str());
}

// Puts the names made or moved in the pair's folders on the disk: 0, or
// the system's error number.
int syncFolders(const Pair& pair) {
    for (std::size_t i = 0; i < pair.size(); ++i) {
        const fs::path folder = pair[i].target.parent_path();
        if ((i == 0 || folder != pair[i - 1].target.parent_path()) && !fileio::syncToDisk(folder)) return errno;
    }
    return 0;
}

// The journal names each temporary file and its place, every name ended
// by a NUL character, as seen from the folder: a folder shared over the
// network may be reached by another name on another machine.
std::string journalText(const Pair& pair, const fs::path& folder) {
    std::string text;
    for (const Placing& placing : pair)
        for (const fs::path& path : {placing.temporary, placing.target}) {
            const fs::path seen = path.lexically_relative(folder);
            text += (seen.empty() ? path : seen).native();
            text += '\0';
        }
    return text;
}

Pair pairOf(const QByteArray& journal, const fs::path& folder) {
    const QList<QByteArray> names = journal.split('\0');
    Pair pair;
    for (qsizetype i = 0; i + 1 < names.size(); i += 2)
        pair.push_back({folder / names[i].toStdString(), folder / names[i + 1].toStdString()});
    return pair;
}

// Each temporary file still there takes its place, and the places are on
// the disk: 0, or the system's error number. One that is gone took its
// place before.
int place(const Pair& pair) {
    for (const Placing& placing : pair) {
        if (::rename(placing.temporary.c_str(), placing.target.c_str()) != 0 && errno != ENOENT) return errno;
        reached(ReportsStep::Placed);
    }
    return syncFolders(pair);
}

// What a put stopped on the way left in the folder: a pair with its
// journal takes its place, one without goes. Why that could not be done;
// empty when it was, or there was nothing.
QString finishLeft(const fs::path& folder) {
    const fs::path journal = folder / kJournal;
    QFile file(userPath(journal));
    if (!file.exists()) {
        int error = 0;
        removeTemporaries(placesIn(folder, error));
        return {};
    }
    QByteArray names;
    if (file.open(QIODevice::ReadOnly)) names = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Не удаётся прочитать файл «%1».").arg(file.fileName());
    if (const int error = place(pairOf(names, folder))) return reasonOf(error);
    if (::unlink(journal.c_str()) != 0) return reasonOf(errno);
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

// Writes each report file of `from` whole beside its place, with the
// permissions of the file it is to replace, and puts their names on the
// disk. Why that failed; empty when done.
QString writeTemporaries(const QString& from, const Pair& pair) {
    for (std::size_t i = 0; i < pair.size(); ++i) {
        const QString source = reportIn(from, kReportFiles[i]);
        QFile report(source);
        QByteArray content;
        if (report.open(QIODevice::ReadOnly)) content = report.readAll();
        if (report.error() != QFileDevice::NoError)
            return QStringLiteral("Не удаётся прочитать временный файл «%1».").arg(source);
        const fileio::WriteResult written =
            fileio::writeWholeFile(pair[i].temporary, {content.constData(), std::size_t(content.size())});
        if (!written.ok()) return QString::fromStdString(written.reason());
        if (struct stat existing {}; ::stat(pair[i].target.c_str(), &existing) == 0)
            (void)::chmod(pair[i].temporary.c_str(), existing.st_mode & 07777);
        reached(ReportsStep::TemporaryWritten);
    }
    if (const int error = syncFolders(pair)) return reasonOf(error);
    return {};
}

// The journal, whole and on the disk. Why it is not; empty when it is.
QString writeJournal(const fs::path& folder, const Pair& pair) {
    const std::string text = journalText(pair, folder);
    const fileio::WriteResult written = fileio::writeWholeFile(folder / kJournal, text);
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
    int error = 0;
    const Pair pair = placesIn(folder, error);
    if (error != 0) return {Outcome::NotReplaced, reasonOf(error)};
    QString why = writeTemporaries(from, pair);
    if (why.isEmpty()) why = writeJournal(folder, pair);
    if (!why.isEmpty()) {
        removeTemporaries(pair);
        return {Outcome::NotReplaced, why};
    }
    reached(ReportsStep::Journaled);
    // From here on the pair goes in: if not now, then at the next put.
    if (const int placing = place(pair)) return {Outcome::Unfinished, reasonOf(placing)};
    ::unlink((folder / kJournal).c_str());
    return {};
}

void finishStoppedPut(const QString& into) {
    const FolderLock lock(into);
    (void)finishLeft(systemPath(QDir::cleanPath(into)));
}

void setReportsStepHook(std::function<void(ReportsStep)> hook) { stepHook() = std::move(hook); }

}  // namespace veskor
