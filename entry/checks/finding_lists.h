// The findings of the program's checks: the text of every error and warning
// with the position of the field it belongs to, the counts of errors and
// warnings, and the flag that tells a check whether it found an error.
//
// Two ways of reporting share these lists. A field-exit check (the cards
// and grids under operational control) sets the position, calls
// reportCheckResult with the library's error list, and each finding is shown
// at once in a message box; errorFound then tells whether its field holds the
// user. A record check runs inside a RecordCheck scope: nothing is shown, and
// errorFound collects every field of the record. The check commands and the
// document formation clear the lists first (clearErrorLists) and show them in
// the error panel afterwards; closing the panel empties them (emptyLists).
//
// While the data module's internal operation is set nothing is reported.
// No widgets: message boxes go through the data module's frontend.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_module/data_module.h"

namespace ambrel::checks {

// The field a finding belongs to: the record's IPU (0 for the payer), its
// logical field number (from 0; for the payer the position in the payer's
// table), its form code (1, 2, 3, 5, 21, 31, 32) and, for a row, the IPU of
// its document (-1 for documents and the payer).
struct FindingPosition {
    std::int64_t ipu = 0;
    int field = 0;
    int form = 0;
    std::int64_t parent = -1;

    // "57:15<1>-1": IPU, ":", field, "<", form, ">", parent.
    std::string text() const;
    bool operator==(const FindingPosition&) const = default;
};

struct Finding {
    std::string text;                         // UTF-8: "Ошибка:…" or "Предупреждение:…"
    std::optional<FindingPosition> position;  // none for a line listed without a field
    bool isError() const;                     // the text begins with "Ошибка:"
};

// How a row's finding is matched to a cell.
enum class RowMatch {
    AnyDocument,      // the card marks: the caller names the record it wants
    CurrentDocument,  // the grids: a row counts only while its document is the header view's current record
};

class Findings {
public:
    explicit Findings(data_module::DataModule& data);
    Findings(const Findings&) = delete;
    Findings& operator=(const Findings&) = delete;

    // Every finding since the lists were last emptied, in report order.
    const std::vector<Finding>& list() const { return list_; }
    // Changes each time the lists are emptied: a line number taken from the
    // list names the same finding only while this stays the same (findings
    // are only ever added at the end).
    std::uint64_t generation() const { return generation_; }
    // Errors and warnings reported since the lists were last cleared.
    int errorCount() const { return errorCount_; }
    int warningCount() const { return warningCount_; }
    // Both counts to 0, the lists kept (document formation does this before
    // its control pass).
    void resetCounters() { errorCount_ = warningCount_ = 0; }

    // An error (not a warning) was reported by the current field check, or
    // by the current record check. Cleared by every report outside a record
    // check and at the start of each record check.
    bool errorFound() const { return errorFound_; }
    void setErrorFound(bool found) { errorFound_ = found; }
    // Each finding is also shown in a message box; off while a record check
    // runs.
    bool showMessages() const { return showMessages_; }
    // A record check is running.
    bool checkMode() const { return checkMode_; }

    // The position the next findings are reported at: set whole before a
    // check, then the field before each call of the library.
    void setPosition(const FindingPosition& position) { position_ = position; }
    void setField(int k) { position_.field = k; }
    const FindingPosition& position() const { return position_; }

    // A record check: no boxes, errorFound collecting every field of the
    // record from false. Gives showMessages and checkMode back their former
    // values however the check ends; errorFound keeps its outcome.
    class [[nodiscard]] RecordCheck {
    public:
        explicit RecordCheck(Findings& findings);
        RecordCheck(const RecordCheck&) = delete;
        RecordCheck& operator=(const RecordCheck&) = delete;

    private:
        data_module::FlagScope silent_, checking_;
    };
    RecordCheck recordCheck() { return RecordCheck(*this); }

    // Every code of a list the library returned, at the current position:
    // its text from the library, counted as an error or a warning, shown in
    // a box while showMessages is on, then listed.
    void reportCheckResult(std::string_view errorList);
    // A code of the program's own ("1076"), with the library's message
    // parameters emptied first so that no earlier call's "#1" reaches it.
    void reportOwnCode(std::string_view code);
    // The error that an insurance number belongs to another person of the
    // register; owner (Windows-1251) is that person's names joined by blanks.
    void reportNumberOwner(std::string_view ownerCp1251);
    // A line without a position (the register load's refused rows); it is
    // neither counted nor shown in a box.
    void addText(std::string utf8);

    // Empties both lists and sets both counts to 0; errorFound stays.
    void clearErrorLists();
    // Empties both lists; the counts stay (closing the error panel).
    void emptyLists();

    // The summary box of a check command.
    data_module::Message checkSummary() const;
    void showCheckSummary();

    // Some finding names this field of this record of this form. fieldIndex
    // is the field's position in the table its view shows (for the payer
    // its own position); ipu the record's.
    bool isCellInError(int fieldIndex, std::int64_t ipu, int formCode, RowMatch match) const;

private:
    void report(std::string utf8);
    void add(Finding finding);

    data_module::DataModule& data_;
    std::vector<Finding> list_;
    // The positioned findings by form and record: field and parent of each.
    std::map<std::pair<int, std::int64_t>, std::vector<std::pair<int, std::int64_t>>> byRecord_;
    std::uint64_t generation_ = 0;
    int errorCount_ = 0;
    int warningCount_ = 0;
    bool errorFound_ = false;
    bool showMessages_ = true;
    bool checkMode_ = false;
    FindingPosition position_;
};

}  // namespace ambrel::checks
