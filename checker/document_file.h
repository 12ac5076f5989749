// Taking a document file in and writing it out again. The program works on
// a Windows-1251 copy of the file the user opened ("file.tmp" in the
// window's own working folder, work_folder.h); the copy is what the text
// view shows and what "Сохранить" writes.
#pragma once

#include "file_identity.h"
#include "record_runs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace veskor {

inline constexpr char kCopyName[] = "file.tmp";

enum class LoadStatus {
    Loaded,
    CannotOpen,        // the file cannot be opened or read, or is no regular file
    CannotDeleteCopy,  // the copy of an earlier file is still there
    UnknownFormat,     // the first line is in neither known code page
    CannotWriteCopy,
    Cancelled,         // given up before it was done; no copy is left
};

struct LoadedDocument {
    LoadStatus status = LoadStatus::CannotOpen;
    QStringList lines;            // the copy's lines; empty unless loaded
    frames::RecordRuns records;   // the record of every line
    int nulLine = 0;              // the line (from 1) of a NUL character, 0 for none
    QString failure;              // why the copy could not be written, in the user's words
    // The file as it was before it was read: a change to it from then on
    // shows against this.
    std::optional<FileIdentity> identity;
};

// Reads `fileName`, recognises its code page from the first line (Windows-1251
// or CP866), removes the previous copy and writes the new Windows-1251 copy to
// `copyPath`: the file's own bytes, or its CP866 lines converted, each ended
// with CR LF. The copy itself, opened, is neither removed nor written: it
// stays as it is, in its own code page. A file is read up to its first NUL
// character, as the check reads it; the line of that character is told. A
// load that runs beside the window asks `cancelled` now and then whether it
// is still wanted.
LoadedDocument loadDocument(const QString& fileName, const QString& copyPath,
                            const std::function<bool()>& cancelled = {});

// Deletes the copy, clearing its write protection first. True when no copy
// is left.
bool removeCopy(const QString& copyPath);

// Writes the copy to `target` whole (file_output/whole_file.h): a target
// that is there stays as it was unless the whole copy took its place.
// False, and why in the user's words, when it could not be done: a copy
// that cannot be read is named by `copyOf`, the file it was taken of.
bool saveCopy(const QString& copyPath, const QString& copyOf, const QString& target, QString* why);

}  // namespace veskor
