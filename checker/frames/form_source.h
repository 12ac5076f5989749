// What the record forms read: the loaded document's lines through the
// program's field access, the record of each line, its format version, and
// where the last check found errors. The main window answers for the
// document it shows.
#pragma once

#include "pack_file/pack_text.h"
#include "record_runs.h"

#include <QSet>
#include <QString>

namespace veskor::frames {

using FieldMode = packfile::EmptyValue;

class FormSource {
public:
    virtual ~FormSource() = default;

    // The record of every line, told at load by the line's tag.
    virtual const RecordRuns& records() const = 0;
    // Line `lineIndex` (from 0) as written; empty past the last line.
    virtual QString lineText(int lineIndex) const = 0;
    // Field `field` (from 1) of line `lineIndex` (from 0) as the program's
    // field access reads it: as written, or with one blank or a "0" read as
    // empty; without the unit's "<" and ">".
    virtual QString field(int lineIndex, int field, FieldMode mode) const = 0;
    virtual QString formatVersion() const = 0;
    // The fields that errors of the last check name on line `lineIndex` (from 0).
    virtual QSet<int> lineErrorFields(int lineIndex) const = 0;
    // Whether an error of the last check names field `field` of line `line` (from 1).
    virtual bool hasError(int field, int line) const = 0;
};

}  // namespace veskor::frames
