#include "pack_file/pack_text.h"

#include "codec/cp1251.h"
#include "pack_file/pack_format.h"

namespace packfile {

namespace {

// "ЗГЛВ=" in code page 866.
constexpr std::string_view kCp866HeaderStart = "\x87\x83\x8B\x82\x3D";

// Whether a line closes its unit: it ends with ">", blanks after it aside.
bool closesUnit(std::string_view line) {
    const std::size_t last = line.find_last_not_of(kBlank);
    return last != std::string_view::npos && line[last] == kUnitClose;
}

}  // namespace

CodePage detectCodePage(std::string_view fileStart) {
    if (fileStart.starts_with(tag(Record::Header))) return CodePage::Windows1251;
    if (fileStart.starts_with(kCp866HeaderStart)) return CodePage::Cp866;
    return CodePage::Unknown;
}

std::string_view textBeforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::size_t lineOfNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return 0;
    std::size_t line = 1;
    for (std::size_t i = 0; i < nul; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) ++line;
    return line;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::string_view fieldOf(std::string_view line, int n) {
    if (n < 1) return {};
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const std::size_t end = line.find(kSeparator, start);
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
    const std::size_t end = line.find(kSeparator, start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view stripUnitMarks(std::string_view value) {
    if (value.starts_with(kUnitOpen)) value.remove_prefix(1);
    if (value.ends_with(kUnitClose)) value.remove_suffix(1);
    return value;
}

std::string_view fieldValue(std::string_view line, int n, EmptyValue empty) {
    const std::string_view value = fieldOf(line, n);
    if ((empty == EmptyValue::Blank && isBlank(value)) || (empty == EmptyValue::Zero && value == "0")) return {};
    return stripUnitMarks(value);
}

void appendField(std::string& line, std::string_view value) {
    line += value.empty() ? kBlank : value;
    line += kSeparator;
}

std::string startLine(std::string_view tag, bool opensUnit) {
    std::string line;
    if (opensUnit) line += kUnitOpen;
    appendField(line, tag);
    return line;
}

bool endsInsideDocument(std::span<const std::string_view> lines) {
    bool lastSeen = false;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const auto record = recordOfTag(codec::toUpper(stripUnitMarks(fieldOf(*line, 1))));
        const bool opens = line->starts_with(kUnitOpen);
        if (record && !isDocumentRecord(*record)) return false;  // no document after the headers
        if (!record && !opens) continue;                          // a line of no record
        if (!lastSeen) {
            if (closesUnit(*line)) return false;
            lastSeen = true;
        }
        // Only a writer that brackets its units says where a document ends:
        // the last document's first line tells whether this one does.
        if (opens || record == Record::Pu1 || record == Record::Pu2 || record == Record::Pu3) return opens;
    }
    return false;
}

ValueFault valueFault(std::string_view value) {
    constexpr char kUnassigned = '\x98';
    for (const char c : value) {
        if (c == kSeparator) return ValueFault::Separator;
        if (c == '\r' || c == '\n') return ValueFault::LineBreak;
        if (c == '\0' || c == kUnassigned) return ValueFault::NotInCodePage;
    }
    if (value.starts_with(kUnitOpen)) return ValueFault::OpeningMark;
    if (value.ends_with(kUnitClose)) return ValueFault::ClosingMark;
    return ValueFault::None;
}

}  // namespace packfile
