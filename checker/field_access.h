// Field access to the lines of the loaded document, which the text view
// shows: the lines are the program's only model of the document, and every
// reader asks for field N of line I.
#pragma once

#include "pack_file/pack_text.h"

#include <QString>

namespace veskor {

using FieldMode = packfile::EmptyValue;

// Field `field` (from 1) of a line: the text before the next "=", or all
// that is left when no "=" follows; empty past the last field. The value is
// read as `mode` says, then loses one leading "<" and one trailing ">".
QString fieldOf(const QString& line, int field, FieldMode mode = FieldMode::AsWritten);

// The version named by a header line's field 2 when it is a known one
// ("1.0" to "1.3"); otherwise `current`, unchanged.
QString versionFromHeader(const QString& headerLine, const QString& current);

}  // namespace veskor
