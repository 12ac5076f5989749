// Record checks of the individual information document: its ПУ-3 header
// line, its accrual rows (НЧСЛ) and its periods of service (СТАЖ).
#include <algorithm>
#include <limits>
#include <string>

#include "accrual_checks.h"
#include "activity_kinds.h"
#include "check_engine.h"
#include "codec/cp1251.h"
#include "error_list.h"
#include "employment_checks.h"
#include "identifiers.h"
#include "individual_checks.h"
#include "questionnaire_checks.h"
#include "record_checks.h"
#include "service_checks.h"
#include "shared_field_checks.h"

namespace nortak {

using namespace codec::literals;
using packfile::Record;
using packfile::Version;

namespace {

// What a ПУ-3 document's rows hold, gathered before its own fields are
// checked.
struct DocumentRows {
    std::int32_t payments = 0, benefits = 0, contributions = 0;
    std::int32_t accrualRows = 0, serviceRows = 0;
};

// A document holds at most 255 rows of each kind.
constexpr int kMaxDocumentRows = 255;

void countRow(std::int32_t& rows) {
    addChecked(rows, 1);
    if (rows > kMaxDocumentRows) throw std::overflow_error("a document has more than 255 rows of one kind");
}

// Sums and counts the НЧСЛ and СТАЖ rows that follow the current line, and
// sets the activity flags from the service rows' activity codes.
DocumentRows lookAheadIndividualData(const CheckEngine& e) {
    startActivityLookAhead();
    DocumentRows rows;
    const LineReader& r = e.reader();
    for (int line = e.currentLine() + 1; line <= r.count(); ++line) {
        const auto record = r.recordAt(line);
        if (record == Record::Accrual) {
            // Sums read signs and digits, which have no case.
            const std::string_view text = r.raw(line);
            countRow(rows.accrualRows);
            addChecked(rows.payments, summandOf(rawItem(text, 3)));
            addChecked(rows.benefits, summandOf(rawItem(text, 4)));
            addChecked(rows.contributions, summandOf(rawItem(text, 5)));
        } else if (record == Record::Seniority) {
            countRow(rows.serviceRows);
            noteActivity(r.itemAt(line, 5));
        } else {
            break;
        }
    }
    return rows;
}

// The next first-report document of the same person in category "01" or
// "02", reported at its insurance number with the line of this one.
void scanDuplicateCategory(CheckEngine& e, std::string_view insuranceNumber) {
    resetErrors();
    const int line = e.currentLine();
    const std::string number = latinLookAlike(insuranceNumber);
    if (number == kRefusedNumber && state().withPersonalNumbers != 0) addError(Kind::Error, 121);
    if (const int later = e.index().laterCategory(line)) {
        addParam(number);
        addParam(("[" + std::to_string(line) + "] ").substr(0, 10));
        e.setLine(later);
        e.setPosition(4);
        addError(Kind::Error, 95);
        e.setLine(line);
    }
}

// The later rows of the same document: a repeat of this row (error 106)
// ends the walk; before it, every other cancelling row is reported when
// this one cancels too (error 107). The walk looks no further than a
// document's rows can reach: a long run of rows outside any document would
// otherwise report every pair of its cancelling rows.
void scanDuplicateSeniority(CheckEngine& e) {
    resetErrors();
    const int line = e.currentLine();
    const LookAheadIndex& index = e.index();
    const int repeat = index.laterRepeat(line);
    if (isCancellingMark(e.field(5))) {
        const int walkEnd = std::min(repeat != 0 ? repeat : std::numeric_limits<int>::max(), line + kMaxDocumentRows);
        for (int later = index.laterCancelling(line); later != 0 && later < walkEnd;
             later = index.laterCancelling(later)) {
            e.setLine(later);
            e.setPosition(5);
            addError(Kind::Error, 107);
        }
    }
    if (repeat != 0) {
        addParam(std::string(" Строки "_w) + std::to_string(line) + "/" + std::to_string(repeat));
        e.setLine(repeat);
        e.setPosition(2);
        addError(Kind::Error, 106);
    }
    e.setLine(line);
}

}  // namespace

void checkIndividualDataRecord(CheckEngine& e) {
    resetErrors();
    const DocumentRows rows = lookAheadIndividualData(e);
    clearMonthSet();
    e.beginRecord(false);
    e.checkOrder(Record::Pu3, "ТИПД"_w, 91);
    if (!e.readRecord(Record::Pu3)) return;

    const bool quarters = e.version() == Version::V1_3;
    const std::string& version = state().formatVersion;
    auto& context = state().recordContext;
    const auto f = [&](int n) { return e.field(n); };
    const std::string_view type = f(2);
    const std::string_view category = f(8);

    e.at(2); checkIndividualFormType(type);
    if (type != "О"_w && rows.accrualRows == 0 && rows.serviceRows == 0) addError(Kind::Error, 119);
    context.documentType = type;
    e.at(3); checkRegNom(f(3), "");
    // The insurance number as a change questionnaire's, without sex, birth
    // date or personal number.
    e.at(4); checkInsuranceNumberField(f(4), "И"_w, "", "", "", libraryNumberMode());
    for (int part = 1; part <= 3; ++part) {
        e.at(4 + part);
        checkMovementName(f(4 + part), part);
    }
    e.at(8);
    context.category = category;
    checkCategory(category, type, activityFlags());
    e.at(9); checkContractNumber(f(9), category);
    e.at(10); checkContractDate(f(10), category);
    e.at(11);
    context.documentPeriodStart = quarters ? std::string_view() : f(11);
    checkIndividualPeriodStart(f(11), context.packPeriodStart, version);
    e.at(12);
    context.documentPeriodEnd = quarters ? std::string_view() : f(12);
    checkIndividualPeriodEnd(f(12), context.packPeriodEnd, version);
    e.at(13); checkAccrualTotal(f(13), rows.payments, 81);
    e.at(14); checkAccrualTotal(f(14), rows.benefits, 82);
    e.at(15); checkAccrualTotal(f(15), rows.contributions, 83);
    e.at(16); checkRowTotal(f(16), rows.accrualRows, 84);
    e.at(17); checkRowTotal(f(17), rows.serviceRows, 85);
    e.at(18); checkFillDate(f(18));
    if (quarters) {
        e.at(19);
        context.documentPeriodStart = f(19);
        checkQuarters(f(19), "", f(18));
        e.at(20);
        context.documentPeriodEnd = f(20);
        checkReportYear(f(20), f(18));
    }

    if (category == "01" || category == "02") scanDuplicateCategory(e, f(4));
    forgetActivities();
}

void checkAccrualRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Accrual, "ПУ-3"_w, 91);
    if (!e.readRecord(Record::Accrual)) return;

    // The contract date and the period as the document's ПУ-3 line left them.
    const auto& context = state().recordContext;
    const auto f = [&](int n) { return e.field(n); };

    e.at(2); checkAccrualMonth(f(2), keptContractDate(), context.documentPeriodEnd, true);
    e.at(3); checkPayments(f(3), f(4), f(5), context.documentType);
    e.at(4); checkBenefits(f(4));
    e.at(5); checkContributions(f(5), f(3));
}

void checkSeniorityRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Seniority, "ПУ-3\", либо \"НЧСЛ\""_w, 91);
    if (!e.readRecord(Record::Seniority)) return;

    const auto& context = state().recordContext;
    const ReportingPeriod& period = e.documentPeriod();
    const auto f = [&](int n) { return e.field(n); };
    const std::string_view activity = f(5);

    e.at(2); checkServiceStart(f(2), activity, f(3), period);
    e.at(3); checkServiceEnd(f(3), activity, period);
    e.at(4); checkProfessionCode(f(4), activity);
    e.at(5); checkActivity(activity, context.documentType, context.category);
    e.at(6); checkAdditionalFigure(f(6), activity);
    e.at(7); checkWorkingWeek(f(7), activity, f(4));

    scanDuplicateSeniority(e);
}

}  // namespace nortak
