// How the whole-file check reads the lines of the file under check: the
// record kind of each line and its fields, in upper case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_file.h"
#include "pack_file/pack_format.h"

namespace nortak {

// What a field with no text reads as; no value can be "=".
inline constexpr std::string_view kNoText = "=";

class LineReader {
public:
    explicit LineReader(const DocumentLines& lines);

    int count() const { return lines_.count(); }
    std::string_view raw(int line) const { return lines_.raw(line); }

    // The record kind of a line's tag; nothing for an unknown tag.
    std::optional<packfile::Record> recordAt(int line) const;

    // Field n of a line, upper case, without a unit's "<" and ">"; "=" for a
    // field with no text or past the end of the line. Field 1 is the tag.
    std::string_view fieldAt(int line, int n) const;

    // Field n of a line as readItems() gives it: with a unit's "<" and ">".
    std::string_view itemAt(int line, int n) const;

    // Fields 1..count of a line as items[1..count], upper case, with a unit's
    // "<" and ">" kept; "=" for a field with no text.
    void readItems(int line, int count, std::vector<std::string>& items) const;

private:
    const DocumentLines& lines_;
    std::vector<std::int8_t> records_;  // per line: a Record, or -1
};

// The value a sum or a count of the file adds: a decimal integer after any
// leading blanks, with an optional sign; when a character that is not a digit
// follows, only the digits before it count, without the sign. So "12.5"
// adds 12, and a blank or "=" adds 0.
std::int64_t summandOf(std::string_view value);

}  // namespace nortak
