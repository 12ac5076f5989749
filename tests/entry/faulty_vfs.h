// A SQLite file layer for tests that passes everything to the real one but
// can be told to fail every write and sync, as a full or failing disk would.
#pragma once

namespace faulty_vfs {

void install();  // becomes the default file layer of the process
void failWrites(bool on);

}  // namespace faulty_vfs
