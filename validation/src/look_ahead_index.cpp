#include "look_ahead_index.h"

#include <algorithm>

#include "activity_kinds.h"
#include "codec/cp1251.h"
#include "identifiers.h"
#include "pack_file/pack_text.h"

namespace nortak {

using namespace codec::literals;
using packfile::Record;

namespace {

std::string_view blankAsEmpty(std::string_view value) { return packfile::isBlank(value) ? std::string_view() : value; }

std::string_view withoutUnitMarks(std::string_view line) { return packfile::stripUnitMarks(line); }

}  // namespace

std::vector<int>::const_iterator LineList::after(int line) const {
    return std::upper_bound(lines_.begin(), lines_.end(), line);
}

int LineList::firstAfter(int line) const {
    const auto it = after(line);
    return it == lines_.end() ? 0 : *it;
}

QuestionnaireIndex::QuestionnaireIndex(const LineReader& reader) {
    for (int line = 1; line <= reader.count(); ++line)
        if (reader.recordAt(line) == Record::Pu1) byNumber_[latinLookAlike(reader.fieldAt(line, 18))].add(line);
}

int QuestionnaireIndex::nextWithNumber(std::string_view number, int line) const {
    const auto it = byNumber_.find(std::string(number));
    return it == byNumber_.end() ? 0 : it->second.firstAfter(line);
}

CategoryIndex::CategoryIndex(const LineReader& reader) {
    for (int line = 1; line <= reader.count(); ++line) {
        if (reader.recordAt(line) != Record::Pu3 || reader.fieldAt(line, 2) != "И"_w) continue;
        const std::string_view category = reader.fieldAt(line, 8);
        if (category != "01" && category != "02") continue;
        byKey_[std::string(category) + latinLookAlike(reader.fieldAt(line, 4))].add(line);
    }
}

int CategoryIndex::nextWithNumber(std::string_view category, std::string_view number, int line) const {
    // Categories are two characters, so the key splits one way only.
    const auto it = byKey_.find(std::string(category) + std::string(number));
    return it == byKey_.end() ? 0 : it->second.firstAfter(line);
}

RowRun::RowRun(const LineReader& reader, int first, int last) : reader_(reader), first_(first), last_(last) {
    for (int line = first; line <= last; ++line) byText_[withoutUnitMarks(reader.raw(line))].add(line);
}

int RowRun::nextRepeat(int line) const {
    const auto it = byText_.find(withoutUnitMarks(reader_.raw(line)));
    return it == byText_.end() ? 0 : it->second.firstAfter(line);
}

MovementRun::MovementRun(const LineReader& reader, int first, int last) : RowRun(reader, first, last) {
    for (int line = first; line <= last; ++line) {
        Group& group = byNumber_[latinLookAlike(reader.fieldAt(line, 5))];
        group.rows.add(line);
        group.names.push_back(nameOf(line));
    }
    for (auto& [number, group] : byNumber_) {
        const int size = static_cast<int>(group.names.size());
        group.nextOtherName.assign(static_cast<std::size_t>(size), size);
        for (int p = size - 2; p >= 0; --p) {
            const auto at = static_cast<std::size_t>(p);
            group.nextOtherName[at] = group.names[at + 1] != group.names[at] ? p + 1 : group.nextOtherName[at + 1];
        }
    }
}

std::string MovementRun::nameOf(int line) const {
    std::string name;
    for (int field = 2; field <= 4; ++field) name += blankAsEmpty(reader_.fieldAt(line, field));
    return name;
}

int MovementRun::nextOtherPerson(std::string_view number, std::string_view name, int line) const {
    const auto it = byNumber_.find(std::string(number));
    if (it == byNumber_.end()) return 0;
    const Group& group = it->second;
    const auto next = group.rows.after(line);
    if (next == group.rows.end()) return 0;
    const auto p = static_cast<std::size_t>(next - group.rows.begin());
    if (group.names[p] != name) return *next;
    const auto q = static_cast<std::size_t>(group.nextOtherName[p]);
    return q == group.names.size() ? 0 : group.rows.begin()[static_cast<std::ptrdiff_t>(q)];
}

SeniorityRun::SeniorityRun(const LineReader& reader, int first, int last) : RowRun(reader, first, last) {
    for (int line = first; line <= last; ++line)
        if (isCancellingMark(reader.fieldAt(line, 5))) cancelling_.add(line);
}

}  // namespace nortak
