// The whole-file check: two passes over the lines of an electronic document
// file, each line handed to the record check of its tag, every finding
// written to the report files. The record checks (record_checks.h) work
// through the services below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check_report.h"
#include "clock.h"
#include "dates.h"
#include "document_file.h"
#include "error_list.h"
#include "library_state.h"
#include "line_reader.h"
#include "look_ahead_index.h"
#include "pack_file/pack_format.h"

namespace nortak {

struct CheckCounts {
    std::int64_t errors = 0, warnings = 0;
};

// What the first pass counts over the whole file, and the ПАЧК lines met in
// the second.
struct FileTallies {
    std::int32_t docTypeLines = 0, pu1Lines = 0, pu2Lines = 0, pu3Lines = 0;
    // Sums of ПУ-3 fields 13, 14 and 15.
    std::int32_t payments = 0, benefits = 0, contributions = 0;
    std::int32_t packLinesMet = 0;
};

// Adds to a 32-bit count or sum of the file; throws std::overflow_error when
// the result leaves the 32-bit range.
void addChecked(std::int32_t& total, std::int64_t value);

class CheckEngine final : public FindingObserver {
public:
    // Creates the report files in outputFolder (ending with "/") and turns
    // file mode on until the engine is gone.
    CheckEngine(const DocumentLines& lines, std::string_view fileName, std::string_view outputFolder);
    ~CheckEngine() override;
    CheckEngine(const CheckEngine&) = delete;
    CheckEngine& operator=(const CheckEngine&) = delete;

    // Checks every line, closes the report files and returns the counts.
    CheckCounts run();

    // --- Lines ---
    const LineReader& reader() const { return reader_; }
    int currentLine() const { return currentLine_; }
    void setLine(int line) { currentLine_ = line; }

    // --- Where the next finding goes ---
    void setPosition(int position) { position_ = position; }

    // --- The steps every record check shares ---
    // A fresh ErrorList, a blank letter at position 1; the identity emptied
    // when asked.
    void beginRecord(bool emptyIdentity);
    // The order rule: the record's tag and the text naming its predecessors
    // as message parameters; error `number` when the previous line's tag is
    // not among the record's predecessors.
    void checkOrder(packfile::Record record, std::string_view predecessors, int number);
    bool previousTagIs(packfile::Record record) const { return previous_ == record; }
    // Splits the current line into the record's fields of the version, sets
    // the identity of a person's record, the record's letter and position 1,
    // and reads blanks (and "0" in marked fields) as empty. False, after
    // error 4, when a field that must have text has none.
    bool readRecord(packfile::Record record);
    // Splits the current line into items 1..count, nothing read as empty.
    void splitLine(int count) { reader_.readItems(currentLine_, count, lineText_, items_); }
    // Field n of the record read (from 1); valid until the next line is read.
    std::string_view field(int n) const { return items_[static_cast<std::size_t>(n)]; }
    // A field check at a position: its findings go to that field, from a
    // fresh ErrorList, as each field check starts one.
    void at(int position) {
        resetErrors();
        position_ = position;
    }
    // The version of the file, as line 1 names it; otherwise the version of
    // the last file that named one.
    packfile::Version version() const { return version_; }
    void setVersion(packfile::Version version);

    FileTallies& tallies() { return tallies_; }
    std::string_view fileStem() const { return fileStem_; }

    // The reporting period of the document whose rows are checked, as the
    // kept context gives it; worked out once for all of its rows.
    const ReportingPeriod& documentPeriod();

    // --- Look-aheads ---
    const LookAheadIndex& index() const { return *index_; }

private:
    void onFinding(char kind, int number) override;
    void passOne();
    void checkLine(int line);
    void reportStructureError(int number);

    LineReader reader_;
    std::string fileStem_;
    CheckReport report_;
    CheckCounts counts_;
    FileTallies tallies_;
    HeldToday today_;

    int currentLine_ = 0;
    int position_ = 1;
    std::optional<packfile::Record> letter_;
    std::string identity_;
    std::string message_;  // the text of the finding being reported
    // The record of the line checked before the current one; nothing for an
    // unknown tag and before line 1.
    std::optional<packfile::Record> previous_;
    // The current line in upper case, when that differs from the file's;
    // the items view it or the file.
    std::string lineText_;
    std::vector<std::string_view> items_;

    packfile::Version version_;
    std::optional<LookAheadIndex> index_;
    // The period texts and version documentPeriod_ was worked out from.
    std::string periodStart_, periodEnd_;
    packfile::Version periodVersion_ = packfile::kWrittenVersion;
    std::optional<ReportingPeriod> documentPeriod_;

    int uncaughtAtStart_;
};

}  // namespace nortak
