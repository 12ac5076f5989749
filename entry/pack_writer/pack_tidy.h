// Finishing what writers of pack files left in the folder "EZUL": a
// writer stopped on the way (a kill, a power cut, a failure) leaves files
// recorded as to go or being written, an archived pack's own file half
// replaced, or files set aside to go while their documents' marks were
// being cleared. The program's next start finishes it, and every forming
// before it writes. A file goes, or is written over, only once it is read
// and holds nothing but documents of the pack it is recorded for.
#pragma once

#include <set>

#include "dataset/status.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

// The files of superseded records go, and so do those of records being
// written (a writer stopped on the way, or one that could not record them
// as held); an archived pack's own file being written again gets back what
// it held; a file set aside to go goes where its record says so, or is put
// back. A file that holds documents of another pack stays, and its record
// goes: the next survey reads it. `neverWritten`: numbers recorded by this
// writer whose files it never wrote or put back as they were: any file of
// that name stays as it is.
dataset::Status tidyPackFiles(tables::TableSet& tables, const std::set<int>& neverWritten = {});

}  // namespace ambrel::pack_writer
