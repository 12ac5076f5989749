// Whether a folder takes files: the library's whole-file check tells only
// that it could not be completed, so when its report files may not have
// been written the program tries the folder itself to learn why.
#pragma once

#include <QString>

namespace veskor {

// Writes a file of some kilobytes whole into the folder and removes it: the
// system's error number of the step that failed, 0 when every step went
// through.
int probeFolder(const QString& folder);

}  // namespace veskor
