// A file read whole, with the system's reason when it cannot be: the
// check's report files, read from the copy's working folder, which may
// go while the program runs.
#pragma once

#include <QByteArray>
#include <QString>

namespace veskor {

// The file's bytes into `bytes`: 0, or the system's error number.
int readWhole(const QString& path, QByteArray& bytes);

}  // namespace veskor
