// How the whole-file check reads the lines of the file under check: the
// record kind of each line and its fields, in upper case. The file is kept
// as loaded; a line is upper-cased when it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document_file.h"
#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"

namespace nortak {

// What a field with no text reads as; no value can be "=".
inline constexpr std::string_view kNoText = "=";

class LineReader {
public:
    explicit LineReader(const DocumentLines& lines);

    int count() const { return lines_.count(); }
    std::string_view raw(int line) const { return lines_.raw(line); }

    // The record kind of a line's tag; nothing for an unknown tag.
    std::optional<packfile::Record> recordAt(int line) const {
        const std::int8_t r = records_[static_cast<std::size_t>(line - 1)];
        if (r < 0) return std::nullopt;
        return static_cast<packfile::Record>(r);
    }

    // Field n of a line as readItems() gives it: upper case, with a unit's
    // "<" and ">"; "=" for a field with no text or past the end of the line.
    std::string itemAt(int line, int n) const;

    // The same without a unit's "<" and ">". Field 1 is the tag.
    std::string fieldAt(int line, int n) const;

    // Puts the line in upper case into `upper` and its fields 1..count into
    // items[1..count] as views of it, with a unit's "<" and ">" kept; "="
    // for a field with no text.
    void readItems(int line, int count, std::string& upper, std::vector<std::string_view>& items) const;

private:
    const DocumentLines& lines_;
    std::vector<std::int8_t> records_;  // per line: a Record, or -1
};

// A field as written (packfile::fieldOf()) as readItems() reads it before
// the upper case: "=" for a field with no text.
inline std::string_view asItem(std::string_view written) { return written.empty() ? kNoText : written; }

// As fieldAt() reads it before the upper case: also without a unit's "<"
// and ">".
inline std::string_view asField(std::string_view written) {
    return written.empty() ? kNoText : packfile::stripUnitMarks(written);
}

// Field n of a line as written, read by asField() or asItem().
std::string_view rawField(std::string_view line, int n);
std::string_view rawItem(std::string_view line, int n);

// Fields 1..fields.size() - 1 of a line as written into fields[1..], in one
// pass over the line; the empty text for a field with no text and past the
// end of the line.
void writtenFields(std::string_view line, std::span<std::string_view> fields);

// The value a sum or a count of the file adds: a decimal integer after any
// leading blanks, with an optional sign; when a character that is not a digit
// follows, only the digits before it count, without the sign. So "12.5"
// adds 12, and a blank or "=" adds 0.
std::int64_t summandOf(std::string_view value);

}  // namespace nortak
