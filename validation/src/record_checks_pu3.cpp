// Record checks of the individual information document: its ПУ-3 header
// line, its accrual rows (НЧСЛ) and its periods of service (СТАЖ).
#include <algorithm>
#include <string>

#include "check_engine.h"
#include "codec/cp1251.h"
#include "error_list.h"
#include "activity_kinds.h"
#include "identifiers.h"
#include "individual_checks.h"
#include "nortak.h"
#include "record_checks.h"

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
            countRow(rows.accrualRows);
            addChecked(rows.payments, summandOf(r.itemAt(line, 3)));
            addChecked(rows.benefits, summandOf(r.itemAt(line, 4)));
            addChecked(rows.contributions, summandOf(r.itemAt(line, 5)));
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
void scanDuplicateCategory(CheckEngine& e, std::string_view insuranceNumber, std::string_view category) {
    resetErrors();
    const int line = e.currentLine();
    const std::string number = latinLookAlike(insuranceNumber);
    if (number == kRefusedNumber && state().withPersonalNumbers != 0) addError(Kind::Error, 121);
    if (const int later = e.categories().nextWithNumber(category, number, line)) {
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
    const SeniorityRun& run = e.seniorityRun();
    const int repeat = run.nextRepeat(line);
    if (isCancellingMark(e.field(5))) {
        const int walkEnd = std::min(repeat != 0 ? repeat : run.last() + 1, line + kMaxDocumentRows);
        const LineList& cancelling = run.cancellingRows();
        for (auto later = cancelling.after(line); later != cancelling.end() && *later < walkEnd; ++later) {
            e.setLine(*later);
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
    auto& context = state().recordContext;
    const auto f = [&](int n) { return e.arg(n); };
    const auto at = [&](int position) { e.setPosition(position); };
    const char* type = f(2);
    const char* category = f(8);

    at(2); CheckI_01_TYP(type);
    if (e.field(2) != "О"_w && rows.accrualRows == 0 && rows.serviceRows == 0) addError(Kind::Error, 119);
    context.documentType = type;
    at(3); Check_00_RegNom(f(3), "");
    at(4); CheckA_22_SNom(f(4), "И"_w.data(), "", "", "");
    for (int part = 1; part <= 3; ++part) {
        at(4 + part);
        CheckD_01_FIO(f(4 + part), part);
    }
    at(8);
    context.category = category;
    CheckI_07_KZL(category, type);
    at(9); CheckI_08_NoD(f(9), category);
    at(10); CheckI_09_DD(f(10), category);
    at(11);
    context.documentPeriodStart = quarters ? "" : e.field(11);
    CheckI_10_DNP(f(11), context.packPeriodStart.c_str());
    at(12);
    context.documentPeriodEnd = quarters ? "" : e.field(12);
    CheckI_11_DKP(f(12), context.packPeriodEnd.c_str());
    at(13); CheckI_12_VYP(f(13), rows.payments);
    at(14); CheckI_13_POS(f(14), rows.benefits);
    at(15); CheckI_14_SVZ(f(15), rows.contributions);
    at(16); CheckI_15_KN(f(16), rows.accrualRows);
    at(17); CheckI_16_KS(f(17), rows.serviceRows);
    at(18); Check_00_DDOC(f(18));
    if (quarters) {
        at(19);
        context.documentPeriodStart = e.field(19);
        Check_00_KVRT(f(19), "", f(18));
        at(20);
        context.documentPeriodEnd = e.field(20);
        Check_00_YEAR(f(20), f(18));
    }

    if (e.field(8) == "01" || e.field(8) == "02") scanDuplicateCategory(e, e.field(4), e.field(8));
    forgetActivities();
}

void checkAccrualRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Accrual, "ПУ-3"_w, 91);
    if (!e.readRecord(Record::Accrual)) return;

    // The contract date and the period as the document's ПУ-3 line left them.
    const std::string contractDate = keptContractDate();
    const auto context = state().recordContext;
    const auto f = [&](int n) { return e.arg(n); };
    const auto at = [&](int position) { e.setPosition(position); };

    at(2); CheckN_01_M(f(2), f(3), f(4), contractDate.c_str(), context.documentPeriodEnd.c_str(), 1);
    at(3); CheckN_02_VP(f(3), f(4), f(5), context.documentType.c_str());
    at(4); CheckN_03_BL(f(4));
    at(5); CheckN_04_VZ(f(5), f(3));
}

void checkSeniorityRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Seniority, "ПУ-3\", либо \"НЧСЛ\""_w, 91);
    if (!e.readRecord(Record::Seniority)) return;

    const auto context = state().recordContext;
    const char* start = context.documentPeriodStart.c_str();
    const char* end = context.documentPeriodEnd.c_str();
    const auto f = [&](int n) { return e.arg(n); };
    const auto at = [&](int position) { e.setPosition(position); };
    const char* activity = f(5);

    at(2); CheckS_01_DNP(f(2), activity, f(3), start, end);
    at(3); CheckS_02_DKP(f(3), activity, start, end);
    at(4); CheckS_03_OKPD(f(4), activity);
    at(5); CheckS_04_VD(activity, context.documentType.c_str(), context.category.c_str());
    at(6); CheckS_05_PKZ(f(6), activity);
    at(7); CheckS_06_RN(f(7), activity, f(4));

    scanDuplicateSeniority(e);
}

}  // namespace nortak
