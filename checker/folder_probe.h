// Whether a folder and its files take what is written: when the library's
// whole-file check could not be completed, the program tries them itself to
// learn which of them refused its report files.
#pragma once

#include <QString>

namespace veskor {

// Writes a file of some kilobytes whole into the folder and removes it: the
// system's error number of the step that failed, 0 when every step went
// through.
int probeFolder(const QString& folder);

// Whether an existing file may be written, asked of the system, which knows
// the user's rights: the error number of opening it for writing, unchanged;
// 0 when it may be.
int writability(const QString& file);

}  // namespace veskor
