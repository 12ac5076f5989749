// The whole-file check's two report files. The library writes them into
// the folder it is given, the copy's own working folder (work_folder.h);
// from there they go into the data folder, where the user looks for them.
#pragma once

#include <QString>

namespace veskor {

inline constexpr const char* kReportFiles[] = {"errors.txt", "errorskv.txt"};

// Removes the report files that an earlier check left in the folder: a
// check that writes none must not be read as the one that wrote them.
void removeReports(const QString& folder);

// A report file that could not be put into the data folder.
struct ReportsPut {
    QString file;    // the report file of the data folder; empty when both went in
    QString reason;  // why, in the user's words

    bool ok() const { return file.isEmpty(); }
};

// Puts the report files of `from` into `into`, each written whole
// (file_output/whole_file.h), as one pair: with the folder locked
// (folder_lock.h), so that two copies that finish at once never leave the
// report of one check beside that of another, and neither goes in when
// one of the two there may not be written by this user: it is someone
// else's, and stays as it is.
ReportsPut putReports(const QString& from, const QString& into);

}  // namespace veskor
