// Record checks of the questionnaire (ПУ-1) and the hiring and dismissal
// document (ПУ-2 header line and its ДВИЖ rows), with their look-aheads.
#include <string>

#include "check_engine.h"
#include "codec/cp1251.h"
#include "employment_checks.h"
#include "error_list.h"
#include "identifiers.h"
#include "pack_file/pack_text.h"
#include "questionnaire_checks.h"
#include "record_checks.h"
#include "shared_field_checks.h"

namespace nortak {

using namespace codec::literals;
using packfile::Record;
using packfile::Version;

namespace {

// Cyrillic look-alikes and letter case leave fourteen zeros as they are.
bool refused(std::string_view number) { return number == kRefusedNumber; }

// Error 121 at the record: a person who refused an insurance number belongs
// in a pack of their own.
void reportRefusedNumber(std::string_view number) {
    // Both conditions must hold: the number is the refused value, and the shared state's
    // withPersonalNumbers flag is non-zero.
    if (refused(number) && state().withPersonalNumbers != 0) addError(Kind::Error, 121);
}

// The next questionnaire with the same personal number, reported at its
// personal number.
void scanDuplicateQuestionnaire(CheckEngine& e, std::string_view personalNumber) {
    resetErrors();
    // The engine's line moves to the later questionnaire so that error 76 lands there, then
    // returns so the caller goes on at its own record. A refused number reports 121 at most and is
    // never matched against later lines. laterQuestionnaire gives 0 when there is none.
    const int line = e.currentLine();
    reportRefusedNumber(personalNumber);
    if (refused(personalNumber)) return;
    if (const int later = e.index().laterQuestionnaire(line)) {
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

// Only the other row's fields pass through this, so a blank field there adds nothing but its
// separating space.
std::string blankAsEmpty(std::string value) { return packfile::isBlank(value) ? std::string() : value; }

// Among the later rows of the same document: the row repeated (error 77),
// or another person under the same insurance number (error 15), whichever
// comes first.
void scanDuplicateMovement(CheckEngine& e) {
    resetErrors();
    const int line = e.currentLine();
    reportRefusedNumber(e.field(5));

    const int repeat = e.index().laterRepeat(line);
    const int other = e.index().laterOtherPerson(line);
    if (repeat != 0 && (other == 0 || repeat < other)) {
        e.setLine(repeat);
        e.setPosition(1);
        addError(Kind::Error, 77);
    } else if (other != 0) {
        const LineReader& r = e.reader();
        // The parameter names the other row's person first, then this row's, joined by " и ".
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

// Each rule runs after e.at has moved the engine to its field, so the rule's errors land on that
// field. The personal number from field 18 and the library mode are handed to many of the rules.
void checkQuestionnaireRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Pu1, "ТИПД"_w, 91);
    if (!e.readRecord(Record::Pu1)) return;

    const auto f = [&](int n) { return e.field(n); };
    const std::string_view type = f(2);
    const std::string_view personalNumber = f(18);
    const NumberMode mode = libraryNumberMode();

    e.at(2); checkFormTypePu1(type);
    e.at(3); checkRegNom(f(3), "");
    for (int part = 1; part <= 3; ++part) {
        e.at(3 + part);
        checkPersonName(f(3 + part), type, static_cast<NamePart>(part), true);
    }
    e.at(7); checkSex(f(7), type, personalNumber, mode);
    e.at(8); checkCitizenship(f(8), type);
    // The fill date from field 23 is used here, although it is only checked itself at field 23
    // further down.
    e.at(9); checkBirthDate(f(9), type, f(23), personalNumber, mode);
    e.at(10); checkBirthTown(f(10), type, personalNumber, mode);
    e.at(11); checkBirthDistrict(f(11));
    e.at(12); checkBirthRegion(f(12));
    e.at(13); checkBirthCountry(f(13), type, personalNumber, mode);
    e.at(14); checkPassportSeries(f(14), type, f(8), f(15), personalNumber, mode);
    e.at(15); checkPassportNumber(f(15), type, f(8), personalNumber, mode);
    e.at(16); checkPassportIssueDate(f(16), type, f(9), f(23), personalNumber, mode);
    e.at(17); checkPassportIssuer(f(17), type, personalNumber, mode);
    e.at(18); checkPersonalNumber(personalNumber, type, f(7), f(9), f(8), f(14), mode);
    e.at(19); checkPostalIndex(f(19), type, personalNumber);
    e.at(20); checkAddress(f(20), type, personalNumber);
    e.at(21); checkPhone(f(21));
    e.at(22); checkPhone(f(22));
    e.at(23); checkFillDate(f(23));
    // The insurance number is weighed against the earlier birth date in field 28, not the birth
    // date in field 9.
    e.at(24); checkInsuranceNumberField(f(24), type, f(7), f(28), personalNumber, mode);
    for (int part = 1; part <= 3; ++part) {
        e.at(24 + part);
        checkEarlierName(f(24 + part), type, static_cast<NamePart>(part));
    }
    e.at(28); checkEarlierBirthDate(f(28), type, f(23));

    // A change form that changes nothing.
    e.setPosition(1);
    // The loop stops at the first filled field among 4 to 22. Fields 23 and on, such as the fill
    // date and the earlier names, do not count as a change.
    bool nothingChanged = type == "И"_w;
    for (int n = 4; n <= 22 && nothingChanged; ++n) nothingChanged = f(n).empty();
    if (nothingChanged) addError(Kind::Error, 118);

    if (!personalNumber.empty()) scanDuplicateQuestionnaire(e, personalNumber);
}

// The ДВИЖ rows are counted from the engine's current line before beginRecord runs, so that field
// 6 can be compared with the count.
void checkMovementHeaderRecord(CheckEngine& e) {
    resetErrors();
    const int rows = countMovementRows(e);
    e.beginRecord(true);
    e.checkOrder(Record::Pu2, "ПУ-1\", либо \"ТИПД\""_w, 91);
    if (!e.readRecord(Record::Pu2)) return;

    // In 1.3 the context's document period is left empty at fields 4 and 5 and is taken from
    // fields 9 and 10 instead.
    const bool quarters = e.version() == Version::V1_3;
    const std::string& version = state().formatVersion;
    auto& context = state().recordContext;
    const auto f = [&](int n) { return e.field(n); };
    const std::string_view type = f(2);

    e.at(2); checkEmploymentFormType(type);
    // The type is kept in the shared record context for the ДВИЖ rows that follow.
    context.documentType = type;
    e.at(3); checkRegNom(f(3), "");
    e.at(4);
    context.documentPeriodStart = quarters ? std::string_view() : f(4);
    checkEmploymentPeriodStart(f(4), f(5), f(8), context.packPeriodStart, version);
    e.at(5);
    context.documentPeriodEnd = quarters ? std::string_view() : f(5);
    checkEmploymentPeriodEnd(f(5), f(4), context.packPeriodEnd, version);
    e.at(6); checkMovementCount(f(6), type, rows);
    e.at(7); checkPhone(f(7));
    e.at(8); checkFillDate(f(8));
    if (!quarters) return;
    e.at(9);
    context.documentPeriodStart = f(9);
    checkQuarters(f(9), type, f(8));
    e.at(10);
    context.documentPeriodEnd = f(10);
    checkReportYear(f(10), f(8));
}

void checkMovementRecord(CheckEngine& e) {
    e.beginRecord(false);
    e.checkOrder(Record::Movement, "ПУ-2"_w, 91);
    if (!e.readRecord(Record::Movement)) return;

    // The document's type and period as its ПУ-2 line left them.
    const std::string_view type = state().recordContext.documentType;
    const ReportingPeriod& period = e.documentPeriod();
    const auto f = [&](int n) { return e.field(n); };

    for (int part = 1; part <= 3; ++part) {
        e.at(1 + part);
        checkMovementName(f(1 + part), part);
    }
    // The rule learns only whether the document type is "Р" and whether the shared state's
    // withPersonalNumbers flag is set.
    e.at(5); checkMovementInsuranceNumber(f(5), type == "Р"_w, state().withPersonalNumbers != 0);
    e.at(6); checkHireDate(f(6), type, f(8), f(7), period);
    e.at(7); checkHireCode(f(7), type, f(6), state().formatVersion);
    e.at(8); checkDismissDate(f(8), type, period);
    e.at(9); checkDismissCode(f(9), type, f(7), f(8), state().formatVersion);
    e.at(10); checkDismissReason(f(10), type);

    // This runs for each ДВИЖ row that is read, so a repeated pair is found from its earlier row.
    scanDuplicateMovement(e);
}

}  // namespace nortak
