// Why a table file could not be opened, read or written, in the user's
// words. The database engine's result codes that a user can meet (a full
// disk, a file only read, one taken by another program, an input/output
// error, a file that is no database or is damaged) each have their Russian
// text; the engine's own English text is never shown, only the code's
// number, as the detail.
#pragma once

#include <filesystem>
#include <string>

namespace ambrel::dataset {

// Only Damaged and NotATable say something about the file's content; a
// missing, busy or inaccessible file (rights, I/O, a full disk) is left as
// it is. KeyClash: a row whose key the file already holds.
enum class FileProblem { None, Missing, Busy, Inaccessible, Damaged, NotATable, KeyClash };

struct FileError {
    FileProblem problem = FileProblem::None;
    std::string message;  // UTF-8, in Russian: what is wrong with which file
    std::string detail;   // what the engine or the system reported: a code's number

    bool failed() const { return problem != FileProblem::None; }
    // The message with the detail at its end.
    std::string text() const;
};

// What a failure is about: one table file, or the table files of a folder,
// when the engine does not say which of them failed (a commit over several).
enum class FailedOn { File, Folder };

// A file or folder named in a message: its path in quotes.
std::string inQuotes(const std::filesystem::path& path);

// The failure a result code of the engine (primary or extended) reports.
FileError engineError(int code, const std::filesystem::path& place, FailedOn on = FailedOn::File);

}  // namespace ambrel::dataset
