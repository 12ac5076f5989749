#include "record_runs.h"

#include "pack_file/pack_text.h"

#include <algorithm>

namespace veskor::frames {

LineRecord recordOfLine(std::string_view line) { return packfile::recordOfTag(packfile::fieldValue(line, 1)); }

void RecordRuns::append(LineRecord record, int count) {
    if (count <= 0) return;
    if (runs_.empty() || runs_.back().record != record) runs_.push_back({lineCount_, record});
    lineCount_ += count;
}

std::vector<RecordRuns::Run>::const_iterator RecordRuns::runOf(int line) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), line,
                                        [](int l, const Run& run) { return l < run.first; });
    return std::prev(after);
}

LineRecord RecordRuns::recordAt(int line) const {
    if (line < 0 || line >= lineCount_) return std::nullopt;
    return runOf(line)->record;
}

int RecordRuns::runStart(int line, std::initializer_list<packfile::Record> records) const {
    const auto holds = [&](const Run& run) {
        return run.record && std::find(records.begin(), records.end(), *run.record) != records.end();
    };
    if (line < 0 || line >= lineCount_) return line;
    auto run = runOf(line);
    if (!holds(*run)) return line;
    while (run != runs_.begin() && holds(*std::prev(run))) --run;
    return run->first;
}

int RecordRuns::runEnd(int line, packfile::Record record) const {
    if (line < 0 || line >= lineCount_) return line;
    const auto run = runOf(line);
    if (run->record != record) return line;
    const auto next = std::next(run);
    return next == runs_.end() ? lineCount_ : next->first;
}

}  // namespace veskor::frames
