/*
 * Drives the whole-file check. The constructor registers the engine as the state's finding
 * observer, so every addError during the check reaches onFinding. There it is turned into message
 * text and written to the report with the current line, position, record letter and person
 * identity. run first tallies records and sums and settles the personal-number mode, then builds
 * the look-ahead index. After that it hands each line to the record check of its tag. The
 * destructor unregisters the engine and restores the state it changed.
 */
#include "check_engine.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "error_list.h"
#include "identifiers.h"
#include "number_coding.h"
#include "pack_file/pack_text.h"
#include "record_checks.h"

namespace nortak {

using packfile::Record;

namespace {

// The fields of a person's record that make up its identity line in
// "errorskv.txt": the number, the surname, the name and the patronymic.
struct IdentityFields {
    Record record;
    // Field numbers in the order: number, surname, name, patronymic.
    int fields[4];
};
constexpr IdentityFields kIdentityFields[] = {
    {Record::Pu1, {18, 4, 5, 6}},
    {Record::Movement, {5, 2, 3, 4}},
    {Record::Pu3, {4, 5, 6, 7}},
};

}  // namespace

void addChecked(std::int32_t& total, std::int64_t value) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Both the value and the new total are tested in 64 bits before the narrowing. Example: a
    // total of 2147483000 plus 1000 throws instead of wrapping.
    if (value < kMin || value > kMax || total + value < kMin || total + value > kMax)
        throw std::overflow_error("a sum or count of the file leaves the 32-bit range");
    total = static_cast<std::int32_t>(total + value);
}

CheckEngine::CheckEngine(const DocumentLines& lines, std::string_view fileName, std::string_view outputFolder)
    : reader_(lines),
      fileStem_(nameStem(fileName)),
      report_(outputFolder),
      version_(packfile::versionOf(state().formatVersion).value_or(packfile::kWrittenVersion)),
      uncaughtAtStart_(std::uncaught_exceptions()) {
    state().observer = this;
}

CheckEngine::~CheckEngine() {
    auto& s = state();
    s.observer = nullptr;
    s.fieldCaption.clear();
    // Undoes run's setting of 0, for the field checks that follow the file check.
    s.withPersonalNumbers = 1;
    // A check cut short leaves no facts of a half-checked document behind.
    if (std::uncaught_exceptions() > uncaughtAtStart_) s.activityFlags = {};
}

CheckCounts CheckEngine::run() {
    // Starts with the mode at 0; passOne switches it to 1 at the first plain number.
    state().withPersonalNumbers = 0;
    passOne();
    // Built between the passes; index() dereferences it, so no record check may run before this.
    index_.emplace(reader_);
    for (int line = 1; line <= reader_.count(); ++line) {
        currentLine_ = line;
        position_ = 1;
        checkLine(line);
        // Set after the check, so that checkOrder compares against the line before. An unknown tag
        // leaves nothing here.
        previous_ = reader_.recordAt(line);
    }
    // Error 7 keeps the position that line 1 left.
    if (currentLine_ == 1) {
        letter_.reset();
        addError(Kind::Error, 7);
    }
    report_.close();
    return counts_;
}

// Counts the records that the pack description names, adds up the ПУ-3
// totals, and decides the mode: the file is checked without personal numbers
// when every number it holds is coded, or when it holds none.
void CheckEngine::passOne() {
    auto& s = state();
    // Once one plain number is found, the mode is settled.
    const auto plainNumber = [&](int line, int n) {
        // Once the mode is 1, this returns false without calling isCodedNumber.
        return s.withPersonalNumbers == 0 && !isCodedNumber(reader_.fieldAt(line, n));
    };
    for (int line = 1; line <= reader_.count(); ++line) {
        currentLine_ = line;
        const auto record = reader_.recordAt(line);
        if (!record) continue;
        const std::string_view text = reader_.raw(line);
        switch (*record) {
            case Record::DocType: addChecked(tallies_.docTypeLines, 1); break;
            case Record::Pu1:
                addChecked(tallies_.pu1Lines, 1);
                // A ПУ-1 whose field 18 holds the refused-number mark is skipped. Otherwise the
                // number tested is field 24.
                if (rawField(text, 18) != kRefusedNumber && plainNumber(line, 24)) s.withPersonalNumbers = 1;
                break;
            case Record::Pu2: addChecked(tallies_.pu2Lines, 1); break;
            case Record::Movement:
                if (plainNumber(line, 5)) s.withPersonalNumbers = 1;
                break;
            case Record::Pu3:
                addChecked(tallies_.pu3Lines, 1);
                if (plainNumber(line, 4)) s.withPersonalNumbers = 1;
                // An overflow of any sum throws out of passOne, and so out of run.
                addChecked(tallies_.payments, summandOf(rawField(text, 13)));
                addChecked(tallies_.benefits, summandOf(rawField(text, 14)));
                addChecked(tallies_.contributions, summandOf(rawField(text, 15)));
                break;
            default: break;
        }
    }
}

void CheckEngine::checkLine(int line) {
    const auto record = reader_.recordAt(line);
    if (line == 1) {
        if (record == Record::Header) return checkHeaderRecord(*this);
        // A first line that is not a header gives error 8, and no record check runs on it.
        return reportStructureError(8);
    }
    if (line == 2 && record != Record::Pack) reportStructureError(9);
    if (line == 3 && record != Record::DocType) reportStructureError(103);
    if (!record) {
        // Cleared so that error 5 is not tied to the previous person.
        identity_.clear();
        return reportStructureError(5);
    }
    // The record checks are indexed by the value of the Record enum.
    kRecordChecks[static_cast<int>(*record)](*this);
}

void CheckEngine::reportStructureError(int number) {
    letter_.reset();
    position_ = 1;
    addError(Kind::Error, number);
}

void CheckEngine::onFinding(char kind, int number) {
    auto& s = state();
    const bool isError = kind == static_cast<char>(Kind::Error);
    // A finding with no record letter, such as a structure error, is reported under the header's
    // letter.
    const Record letterRecord = letter_.value_or(Record::Header);
    s.fieldCaption = packfile::fieldName(letterRecord, position_);
    message_.clear();
    // An error n is looked up as 1000 + n, the same coding GetErrorStr uses.
    appendErrorText(isError ? 1000 + number : number, message_);
    ++(isError ? counts_.errors : counts_.warnings);
    report_.add(isError, packfile::recordLetter(letterRecord), currentLine_, position_, message_, identity_);
}

void CheckEngine::beginRecord(bool emptyIdentity) {
    resetErrors();
    letter_.reset();
    position_ = 1;
    if (emptyIdentity) identity_.clear();
}

void CheckEngine::checkOrder(Record record, std::string_view predecessors, int number) {
    // Both parameters are added before the test, so they are in place when error `number` is
    // reported; a matching predecessor returns without any finding.
    addParam(packfile::tag(record));
    addParam(predecessors);
    for (const Record before : packfile::allowedPredecessors(record))
        if (previousTagIs(before)) return;
    addError(Kind::Error, number);
}

bool CheckEngine::readRecord(Record record) {
    const packfile::Version v = version();
    const int count = packfile::fieldCount(record, v);
    splitLine(count + 1);
    for (const auto& person : kIdentityFields) {
        if (person.record != record) continue;
        // Only ПУ-1, ДВИЖ and ПУ-3 lines rebuild the identity; other records keep the identity of
        // the last person read.
        identity_.clear();
        for (const int n : person.fields) {
            identity_ += field(n);
            identity_ += packfile::kSeparator;
        }
    }
    letter_ = record;
    position_ = 1;
    for (int n = 1; n <= count; ++n) {
        std::string_view& item = items_[static_cast<std::size_t>(n)];
        // Only a value of one character reads otherwise: a blank, "0", or
        // the "=" of a field with no text.
        if (item.size() != 1) continue;
        if (item[0] == packfile::kBlank[0]) {
            item = {};
            continue;
        }
        const bool zero = item[0] == '0';
        if (!zero && item[0] != kNoText[0]) continue;
        const packfile::FieldMark mark = packfile::fieldMark(record, v, n);
        // "0" becomes empty in any marked field. Example: "=" in a field that is not Optional
        // gives error 4 and returns at once, leaving the remaining fields as split.
        if (zero && mark != packfile::FieldMark::None) {
            item = {};
        } else if (!zero && mark != packfile::FieldMark::Optional) {
            addError(Kind::Error, 4);
            return false;
        }
    }
    return true;
}

void CheckEngine::setVersion(packfile::Version version) {
    version_ = version;
    // Also kept in the state, so that the next engine's constructor starts from this version.
    state().formatVersion = packfile::versionText(version);
}

const ReportingPeriod& CheckEngine::documentPeriod() {
    const auto& context = state().recordContext;
    // Worked out again only when the kept period texts or the version have changed; rows of the
    // same document reuse the stored result.
    if (!documentPeriod_ || context.documentPeriodStart != periodStart_ || context.documentPeriodEnd != periodEnd_ ||
        version_ != periodVersion_) {
        periodStart_ = context.documentPeriodStart;
        periodEnd_ = context.documentPeriodEnd;
        periodVersion_ = version_;
        documentPeriod_ = reportingPeriod(periodStart_, periodEnd_, packfile::versionText(periodVersion_));
    }
    return *documentPeriod_;
}

}  // namespace nortak
