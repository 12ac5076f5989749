// Whether a folder takes files: the library's whole-file check tells only
// that it could not be completed, so when its report files may not have
// been written the program tries the folder itself to learn why.
#pragma once

#include <QString>

namespace veskor {

// Makes a file in the folder, writes some kilobytes into it, puts it on the
// disk, closes and removes it, as a report file is made: the system's error
// number of the first step that fails, 0 when every step went through.
int probeFolder(const QString& folder);

}  // namespace veskor
