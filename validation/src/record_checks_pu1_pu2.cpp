// Record checks of the questionnaire (ПУ-1) and the hiring and dismissal
// document (ПУ-2 header line and its ДВИЖ rows), with their look-aheads.
#include <string>

#include "check_engine.h"
#include "codec/cp1251.h"
#include "error_list.h"
#include "identifiers.h"
#include "nortak.h"
#include "pack_file/pack_text.h"
#include "record_checks.h"

namespace nortak {

using namespace codec::literals;
using packfile::Record;
using packfile::Version;

namespace {

bool refused(std::string_view number) { return number == kRefusedNumber; }

// Error 121 at the record: a person who refused an insurance number belongs
// in a pack of their own.
void reportRefusedNumber(std::string_view number) {
    if (refused(number) && state().withPersonalNumbers != 0) addError(Kind::Error, 121);
}

// The next questionnaire with the same personal number, reported at its
// personal number.
void scanDuplicateQuestionnaire(CheckEngine& e, std::string_view personalNumber) {
    resetErrors();
    const int line = e.currentLine();
    const std::string number = latinLookAlike(personalNumber);
    reportRefusedNumber(number);
    if (refused(number)) return;
    if (const int later = e.questionnaires().nextWithNumber(number, line)) {
        e.setLine(later);
        e.setPosition(18);
        addError(Kind::Error, 76);
        e.setLine(line);
    }
}

// The ДВИЖ rows that directly follow the current line.
int countMovementRows(const CheckEngine& e) {
    int rows = 0;
    for (int line = e.currentLine() + 1; line <= e.reader().count(); ++line, ++rows)
        if (e.reader().recordAt(line) != Record::Movement) break;
    return rows;
}

// Fields 2, 3 and 4 of a row joined by blanks, as error 15 names a person.
std::string personNamed(std::string_view surname, std::string_view name, std::string_view patronymic) {
    return std::string(surname) + ' ' + std::string(name) + ' ' + std::string(patronymic);
}

std::string_view blankAsEmpty(std::string_view value) { return packfile::isBlank(value) ? std::string_view() : value; }

// Among the later rows of the same document: the row repeated (error 77),
// or another person under the same insurance number (error 15), whichever
// comes first.
void scanDuplicateMovement(CheckEngine& e) {
    resetErrors();
    const int line = e.currentLine();
    const std::string number = latinLookAlike(e.field(5));
    reportRefusedNumber(number);

    const MovementRun& run = e.movementRun();
    const int repeat = run.nextRepeat(line);
    const std::string name = e.field(2) + e.field(3) + e.field(4);
    const int other = refused(number) ? 0 : run.nextOtherPerson(number, name, line);
    if (repeat != 0 && (other == 0 || repeat < other)) {
        e.setLine(repeat);
        e.setPosition(1);
        addError(Kind::Error, 77);
    } else if (other != 0) {
        const LineReader& r = e.reader();
        addParam(personNamed(blankAsEmpty(r.fieldAt(other, 2)), blankAsEmpty(r.fieldAt(other, 3)),
                             blankAsEmpty(r.fieldAt(other, 4))) +
                 std::string(" и "_w) + personNamed(e.field(2), e.field(3), e.field(4)));
        e.setLine(other);
        e.setPosition(2);
        addError(Kind::Error, 15);
    }
    e.setLine(line);
}

}  // namespace

void checkQuestionnaireRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Pu1, "ТИПД"_w, 91);
    if (!e.readRecord(Record::Pu1)) return;

    const auto f = [&](int n) { return e.arg(n); };
    const char* type = f(2);
    const char* personalNumber = f(18);
    const auto at = [&](int position) { e.setPosition(position); };

    at(2); CheckA_01_TYP(type);
    at(3); Check_00_RegNom(f(3), "");
    for (int part = 1; part <= 3; ++part) {
        at(3 + part);
        CheckA_02_FIO(f(3 + part), type, part, 1);
    }
    at(7); CheckA_05_POL(f(7), type, personalNumber);
    at(8); CheckA_06_GR(f(8), type, personalNumber);
    at(9); CheckA_07_DR(f(9), type, f(23), personalNumber);
    at(10); CheckA_08_GOR(f(10), type, personalNumber);
    at(11); CheckA_09_RAY(f(11));
    at(12); CheckA_10_OBL(f(12));
    at(13); CheckA_11_STRN(f(13), type, f(8), personalNumber);
    at(14); CheckA_12_PSER(f(14), type, f(8), f(15), personalNumber);
    at(15); CheckA_13_PNOM(f(15), type, f(8), personalNumber);
    at(16); CheckA_14_PDV(f(16), type, f(9), f(23), personalNumber);
    at(17); CheckA_15_PKV(f(17), type, personalNumber);
    at(18); CheckA_16_PLN(personalNumber, type, f(7), f(9), f(8), f(14));
    at(19); CheckA_17_IND(f(19), type, personalNumber);
    at(20); CheckA_18_ADDR(f(20), type, personalNumber);
    at(21); Check_00_Tel(f(21));
    at(22); Check_00_Tel(f(22));
    at(23); Check_00_DDOC(f(23));
    at(24); CheckA_22_SNom(f(24), type, f(7), f(28), personalNumber);
    for (int part = 1; part <= 3; ++part) {
        at(24 + part);
        CheckA_23_FIO(f(24 + part), type, part);
    }
    at(28); CheckA_26_DR(f(28), type, f(23));

    // A change form that changes nothing.
    e.setPosition(1);
    bool nothingChanged = e.field(2) == "И"_w;
    for (int n = 4; n <= 22 && nothingChanged; ++n) nothingChanged = e.field(n).empty();
    if (nothingChanged) addError(Kind::Error, 118);

    if (!e.field(18).empty()) scanDuplicateQuestionnaire(e, e.field(18));
}

void checkMovementHeaderRecord(CheckEngine& e) {
    resetErrors();
    const int rows = countMovementRows(e);
    e.beginRecord(true);
    e.checkOrder(Record::Pu2, "ПУ-1\", либо \"ТИПД\""_w, 91);
    if (!e.readRecord(Record::Pu2)) return;

    const bool quarters = e.version() == Version::V1_3;
    auto& context = state().recordContext;
    const auto f = [&](int n) { return e.arg(n); };
    const auto at = [&](int position) { e.setPosition(position); };
    const char* type = f(2);

    at(2); CheckC_01_TYP(type);
    context.documentType = type;
    at(3); Check_00_RegNom(f(3), "");
    at(4);
    context.documentPeriodStart = quarters ? "" : e.field(4);
    CheckC_02_DNP(f(4), f(5), f(8), context.packPeriodStart.c_str());
    at(5);
    context.documentPeriodEnd = quarters ? "" : e.field(5);
    CheckC_03_DKP(f(5), f(4), context.packPeriodEnd.c_str());
    at(6); CheckC_04_KOL(f(6), type, rows);
    at(7); Check_00_Tel(f(7));
    at(8); Check_00_DDOC(f(8));
    if (!quarters) return;
    at(9);
    context.documentPeriodStart = e.field(9);
    Check_00_KVRT(f(9), type, f(8));
    at(10);
    context.documentPeriodEnd = e.field(10);
    Check_00_YEAR(f(10), f(8));
}

void checkMovementRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Movement, "ПУ-2"_w, 91);
    if (!e.readRecord(Record::Movement)) return;

    // The document's type and period as its ПУ-2 line left them.
    const auto context = state().recordContext;
    const char* type = context.documentType.c_str();
    const char* start = context.documentPeriodStart.c_str();
    const char* end = context.documentPeriodEnd.c_str();
    const auto f = [&](int n) { return e.arg(n); };
    const auto at = [&](int position) { e.setPosition(position); };

    for (int part = 1; part <= 3; ++part) {
        at(1 + part);
        CheckD_01_FIO(f(1 + part), part);
    }
    at(5); CheckD_04_SN(f(5), context.documentType == "Р"_w);
    at(6); CheckD_05_DPR(f(6), type, f(8), f(7), start, end);
    at(7); CheckD_06_KODP(f(7), type, f(6));
    at(8); CheckD_07_DUV(f(8), type, start, end);
    at(9); CheckD_08_KODU(f(9), type, f(7), f(8));
    at(10); CheckD_09_PRU(f(10), type);

    scanDuplicateMovement(e);
}

}  // namespace nortak
