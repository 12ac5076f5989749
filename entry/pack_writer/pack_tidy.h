// Finishing what writers of pack files left in the folder "EZUL": a writer
// stopped on the way (a kill, a power cut, a failure) leaves files written
// and not yet in their places, files set aside to go, or files recorded to
// go. The program's next start finishes it, and every forming before it
// writes. The record decides: a written file takes its name once its pack
// is recorded with it, else it goes; a file set aside goes once the
// record says so, else it is put back; a file recorded to go goes while
// it is still what the record says (or its pack's documents exactly),
// else it stays as a file of no pack. Only this user's own hidden files
// are touched.
#pragma once

#include <string>

#include "dataset/status.h"
#include "tables/table_set.h"

namespace ambrel::pack_writer {

// `told` gets each file kept as of no pack, and why.
dataset::Status tidyPackFiles(tables::TableSet& tables, std::string& told);

}  // namespace ambrel::pack_writer
