// Pack files the record of pack files does not know (written by an earlier
// version, while the record was lost, or by a forming stopped before it
// marked its documents) are read and recorded: held by the pack whose
// documents stand in them, to go when those documents stand whole in a
// file of the same pack read before, left by a stopped forming when its
// documents are working-set documents no pack holds, or else of no pack.
// A file that cannot be read is recorded as nothing: it is read again the
// next time, and whatever would act on the folder meanwhile stops.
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
    int unmarked = 0;    // files a stopped forming left, or whose documents stand in another file: to go
    int ofNoPack = 0;    // files whose documents are of no pack: left as they are
    int unreadable = 0;  // files that could not be read
};

// Reads the pack files the record cannot account for and records whose
// documents stand in them; drops the records of files of no pack that are
// gone, or that a pack now takes as its own. Files that could not be read
// fail it, named with why, once the others are recorded.
dataset::Status surveyPackFiles(tables::TableSet& tables, PackFileSurvey* found = nullptr);

// What a stopped writer left is put right before anything acts on the
// pack folder: the survey and then the tidy (pack_tidy.h).
dataset::Status putRightPackFiles(tables::TableSet& tables);

// After the tables have opened: when the record of pack files was made
// anew (a data folder of an earlier version, or the record lost) or set
// aside as damaged, what archived packs' own files kept of what they held
// is put back first, and what the survey made of the files is told. Then
// what stopped writers left is put right. What the user is to be told;
// empty when the record opened and all was put right.
std::string putRightAfterOpening(tables::TableSet& tables);

}  // namespace ambrel::pack_writer
