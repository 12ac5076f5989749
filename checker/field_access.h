// Field access to the lines of the loaded document. The lines shown in the
// text view are the program's only model of the document: every reader asks
// for field N of line I.
#pragma once

#include <QString>

namespace veskor {

enum class FieldMode {
    Raw = 0,           // the value as written
    BlankAsEmpty = 1,  // a value of exactly one blank reads as empty
    ZeroAsEmpty = 2,   // a value of exactly "0" reads as empty
};

// Field `field` (from 1) of a line whose fields each end with "=": the text
// before the next "=", or all that is left when no "=" follows. A field past
// the last reads as empty. One leading "<" and one trailing ">", the unit
// brackets, are removed from the value.
QString fieldOf(const QString& line, int field, FieldMode mode = FieldMode::Raw);

// The version named by a header line's field 2 when it is a known one
// ("1.0" to "1.3"); otherwise `current`, unchanged.
QString versionFromHeader(const QString& headerLine, const QString& current);

}  // namespace veskor
