// The record of every line of the loaded document, kept as runs of lines of
// one record: the record form finds a document's header and rows without
// reading them, however many rows it has.
#pragma once

#include "pack_file/pack_format.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace veskor::frames {

// The record a line holds by its tag; nothing for any other tag (an empty
// line, an unknown record type).
using LineRecord = std::optional<packfile::Record>;

// The record of a Windows-1251 line: its field 1 without the unit's "<".
LineRecord recordOfLine(std::string_view line);

class RecordRuns {
public:
    // Adds `count` lines holding `record` after the last line.
    void append(LineRecord record, int count = 1);

    int lineCount() const { return lineCount_; }

    // The record of line `line` (from 0); nothing outside the document.
    LineRecord recordAt(int line) const;

    // The first line of the unbroken lines around `line` that all hold one
    // of `records`; `line` itself when it holds none of them.
    int runStart(int line, std::initializer_list<packfile::Record> records) const;

    // The first line from `line` on that does not hold `record`.
    int runEnd(int line, packfile::Record record) const;

private:
    struct Run {
        int first;
        LineRecord record;
    };
    // The run that holds line `line`, which must lie inside the document.
    std::vector<Run>::const_iterator runOf(int line) const;

    std::vector<Run> runs_;  // in line order; neighbours hold different records
    int lineCount_ = 0;
};

}  // namespace veskor::frames
