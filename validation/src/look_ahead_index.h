// The look-aheads of the record checks answered for every line at once:
// what the walk over the later lines would find first. One pass over the
// file from its end, before the records are checked, finds them all; the
// tables it keeps on the way point into the file's own lines, so that what
// stays is two numbers per line.
#pragma once

#include <cstdint>
#include <vector>

#include "large_buffer.h"
#include "line_reader.h"

namespace nortak {

class LookAheadIndex {
public:
    explicit LookAheadIndex(const LineReader& reader);

    // A ПУ-1 line: the first later ПУ-1 line whose personal number (field 18,
    // Cyrillic look-alikes made Latin) is the one this line's check reads;
    // 0 for none.
    int laterQuestionnaire(int line) const { return later(line); }

    // A ПУ-3 line whose category (field 8) is "01" or "02": the first later
    // ПУ-3 line of type "И" with that category and this line's insurance
    // number (field 4, look-alikes made Latin); 0 for none.
    int laterCategory(int line) const { return later(line); }

    // A ДВИЖ or СТАЖ row: the first later row of its run (the rows of its
    // kind that follow each other) that repeats it, a unit's "<" and ">"
    // aside; 0 for none.
    int laterRepeat(int line) const { return later(line); }

    // A ДВИЖ row: the first later row of its run with the row's insurance
    // number (field 5, look-alikes made Latin) and another name (fields 2,
    // 3 and 4 joined, a blank field as empty); 0 for none and for the
    // refused number.
    int laterOtherPerson(int line) const { return other(line); }

    // A СТАЖ row: the next cancelling row of its run (field 5 "Х" or "X");
    // 0 for none.
    int laterCancelling(int line) const { return other(line); }

private:
    int later(int line) const { return later_[static_cast<std::size_t>(line)]; }
    int other(int line) const { return other_[static_cast<std::size_t>(line)]; }

    LargeVector<std::int32_t> later_, other_;
};

}  // namespace nortak
