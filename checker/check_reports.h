// The whole-file check's two report files. The library writes them into
// the folder it is given, the copy's own working folder (work_folder.h);
// from there they go into the data folder, where the user looks for them.
#pragma once

#include <QString>

#include <functional>

namespace veskor {

inline constexpr const char* kReportFiles[] = {"errors.txt", "errorskv.txt"};

// Removes the report files that an earlier check left in the folder: a
// check that writes none must not be read as the one that wrote them.
void removeReports(const QString& folder);

// How putting the report files into the data folder went.
struct ReportsPut {
    enum class Outcome {
        Put,          // both are the new check's
        NotReplaced,  // both are as they were
        Unfinished,   // both are to take their places, which the next put or start finishes
    };
    Outcome outcome = Outcome::Put;
    QString reason;  // why they are not both put, in the user's words

    bool ok() const { return outcome == Outcome::Put; }
};

// Puts the report files of `from` into `into` as one pair, with the folder
// locked (folder_lock.h) so that two copies that finish at once take
// turns. Each is first written into a hidden file of its own beside its
// name, ".errors.txt.pair" and ".errorskv.txt.pair"; once both are on the
// disk, a journal says so, and only then do they take their places, the
// journal going last. A failure, a killed program or a power cut thus
// leaves the two of one check, or both as they were: what a put stopped
// after its journal leaves is finished by the next put or the next start,
// what it leaves before is removed. Neither goes in when one of the two
// there may not be written by this user, or not replaced (another user's
// in a shared folder, mode 1777), or is a folder: it stays as it is. A
// report file that is this user's own link is written through, as every
// whole file is (file_output/whole_file.h); another user's link is not
// followed: the report takes its place.
//
// Whoever shares the data folder may put anything under those names, so
// nothing there is trusted. The put makes its hidden files itself, new,
// whatever was under their names removed first, never writing through a
// link, and a temporary file takes its place only while its name still
// names the file the put made: a put that finds one taken puts neither in.
// The journal names no file, only its first bytes are read, and never
// through a link or from a pipe; a hidden file that a stopped put left and
// that is no regular file takes no place. Under the journal's name,
// anything that is no journal is removed, or, where this user may not
// remove it or may not read it, left and told.
ReportsPut putReports(const QString& from, const QString& into);

// Finishes, with the folder locked, what a put stopped on the way left in
// it; the program's start does so before anything else in its data folder.
void finishStoppedPut(const QString& into);

// The steps of a put once it has begun to write: a report file's
// temporary file written whole; the journal on the disk; a report file in
// its place.
enum class ReportsStep { TemporaryWritten, Journaled, Placed };

// For tests: called at each step of a put, so that a test can kill the
// program there, or make the next step fail. Empty by default.
void setReportsStepHook(std::function<void(ReportsStep)> hook);

}  // namespace veskor
