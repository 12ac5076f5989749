// Reading and writing the text of a pack file: its code page, its lines and
// the fields of a line. Layouts are in pack_format.h.
#pragma once

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace packfile {

inline constexpr char kSeparator = '=';  // ends every field, the last one too
inline constexpr std::string_view kBlank = " ";  // how an empty value is written
inline constexpr char kUnitOpen = '<';   // before the tag of a unit's first line
inline constexpr char kUnitClose = '>';  // after the last "=" of a unit's last line
inline constexpr std::string_view kLineEnd = "\r\n";

enum class CodePage { Windows1251, Cp866, Unknown };

// The code page of a file, told from the start of its first line alone:
// "ЗГЛВ" in Windows-1251, or "ЗГЛВ=" in CP866. Bytes are compared exactly,
// so a lower-case tag, a leading blank or a byte-order mark, like an empty
// file, is of unknown format.
CodePage detectCodePage(std::string_view fileStart);

// The longest prefix that detectCodePage() looks at.
inline constexpr std::size_t kCodePageProbeSize = 5;

// A file's text up to its first NUL character; the rest is never read.
std::string_view textBeforeNul(std::string_view text);

// The line (from 1) of a file's first NUL character, 0 when it has none.
std::size_t lineOfNul(std::string_view text);

// Calls onLine(line) for each line of a file's text, in order. A line ends
// at CR LF, CR or LF; the last line needs no end; nothing follows a final
// line end. The text is read up to its first NUL character.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine&& onLine) {
    text = textBeforeNul(text);
    const char* at = text.data();
    const char* const end = at + text.size();
    // The next LF, looked for again only once passed, so that a file of lone
    // CRs is not searched to its end for every line.
    const char* lf = nullptr;
    while (at < end) {
        if (!lf || lf < at) {
            lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (!lf) lf = end;
        }
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(lf - at)));
        const char* lineEnd = cr ? cr : lf;
        onLine(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
        if (lineEnd == end) return;
        at = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
    }
}

std::vector<std::string_view> splitLines(std::string_view text);

// Field n (from 1) of a line as written: the text before the n-th "=", or
// after the last "=" for a last field written without its "=". The empty
// text for a field with no text and for a field past the end of the line.
// A unit's "<" and ">" stay (see stripUnitMarks).
std::string_view fieldOf(std::string_view line, int n);

// A value without one leading "<" and one trailing ">", each only when
// present.
std::string_view stripUnitMarks(std::string_view value);

// How fieldValue() reads a value: as written, or with one blank, or "0",
// read as empty.
enum class EmptyValue { AsWritten, Blank, Zero };

// Field n of a line as a reader shows it: the value read as `empty` says,
// then without a unit's "<" and ">".
std::string_view fieldValue(std::string_view line, int n, EmptyValue empty = EmptyValue::AsWritten);

// A value written as one blank: an empty field.
inline bool isBlank(std::string_view value) { return value == kBlank; }

// Appends a field to a line being written: the value (one blank for an
// empty value) and the separator.
void appendField(std::string& line, std::string_view value);

// A line being written, begun with its tag as field 1: "<" before the tag
// when the line opens a unit.
std::string startLine(std::string_view tag, bool opensUnit);

// Closes a unit after the last "=" of its last line.
inline void closeUnit(std::string& line) { line += kUnitClose; }

// Whether a file's lines stop inside a document: the last line of a document
// (a line of a document's record, or a line that opens a unit under a tag cut
// short) does not close its unit, though the document's first line opens one.
// False when no document follows the pack header, and for a file whose last
// document is not bracketed at all; lines of no record after the last
// document (empty ones, an end-of-file mark) are passed over.
bool endsInsideDocument(std::span<const std::string_view> lines);

// What in a value would change how readers split or read its line, so that
// the value cannot be written as it is.
enum class ValueFault {
    None,
    Separator,      // a "=" anywhere
    OpeningMark,    // a "<" at the start: taken for a unit's bracket
    ClosingMark,    // a ">" at the end: taken for a unit's bracket
    LineBreak,      // a CR or LF: the line would end there
    NotInCodePage,  // NUL (the rest of the file is ignored) or the byte
                    // that Windows-1251 leaves unassigned
};
ValueFault valueFault(std::string_view cp1251);

}  // namespace packfile
