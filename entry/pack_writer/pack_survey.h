// Pack files the record of pack files cannot account for (written by an
// earlier version or while the record was lost, put there by someone
// else, or one the record knew as no pack's or unreadable while a pack
// now claims its number) are read, and recorded: held by the pack whose
// documents, exactly as the tables hold them, are every document of the
// file, with what it holds now (one whose documents all stand in another
// file of that pack goes); else of no pack, left as it is. A file
// that cannot be read is recorded so, its number in use, and read again
// by every survey; nothing is done to it meanwhile. A file held by a
// working-set pack that no document carries any more (written, declined,
// then deleted) goes, while it is what was written: its number is given
// again. The user is told once of each file kept as it is, or not read,
// and why.
#pragma once

#include <string>

#include "dataset/status.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

// What a survey found in the pack folder.
struct PackFileSurvey {
    int files = 0;       // pack files in the folder
    int read = 0;        // of them, those the record could not account for
    int held = 0;        // of those, files whose documents are a pack's
    int duplicates = 0;  // files whose documents all stand in another file of their pack: to go
    int ofNoPack = 0;    // files left as they are
    int unreadable = 0;  // files that could not be read
    std::string told;    // each file newly left as it is or not read, and why
};

// Reads the pack files the record cannot account for and records whose
// they are; drops the records of files that are gone. Fails only when
// the record cannot be read or written.
dataset::Status surveyPackFiles(tables::TableSet& tables, PackFileSurvey* found = nullptr);

// What a stopped writer left is put right before anything acts on the
// pack folder: the survey and then the tidy (pack_tidy.h). `told` gets
// what the user is to be told of files left as they are.
dataset::Status putRightPackFiles(tables::TableSet& tables, std::string& told);

// After the tables have opened: the survey and the tidy, and what the
// user is to be told of them: when the record of pack files was made anew
// (a data folder of an earlier version, or the record lost) or set aside
// as damaged, what the survey made of the files; always, each file left
// as it is and why, and what could not be put right. Empty when there is
// nothing to tell.
std::string putRightAfterOpening(tables::TableSet& tables);

}  // namespace ambrel::pack_writer
