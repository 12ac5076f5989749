/*
 * Checks single fields of an employment-movement document and its header, reporting each finding
 * by number through addError. The document type is one of the one-letter codes kFirst,
 * kCorrecting, kCancelling and kRegistration, and many rules depend on it: a cancelling document
 * may carry no movement data (error 30), a registration no dismissal (116). Dates are read through
 * dates.h; a date text that does not parse is reported as 57 only by the check of its own field
 * and skipped by the others. Checks run independently, so one field can give several errors.
 */
#include "employment_checks.h"

#include <string>

#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "format_version.h"
#include "header_period.h"
#include "identifiers.h"
#include "number_coding.h"
#include "questionnaire_checks.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

namespace {

// The letters a form type may consist of.
constexpr CharClass kEmploymentTypes = CharClass{}.with("ИКО"_w);

constexpr std::string_view kFirst = "И"_w;
constexpr std::string_view kCorrecting = "К"_w;
constexpr std::string_view kCancelling = "О"_w;
constexpr std::string_view kRegistration = "Р"_w;

// First and correcting documents both count as reports.
bool isReport(std::string_view docType) { return docType == kFirst || docType == kCorrecting; }

// The contract codes allowed everywhere; "03" is allowed only at registration.
bool isEmploymentOrMembership(std::string_view code) { return code == "01" || code == "02"; }

void error(int number) { addError(Kind::Error, number); }

// A date of a row against the document's reporting period: the end is
// looked at only when the start gives a date and is not later.
void checkWithinPeriod(const ParsedDate& date, const ReportingPeriod& period) {
    // Without a start date nothing is compared, not even against the end.
    if (!period.start) return;
    if (dateGreater(*period.start, date))
        error(101);
    else if (period.end && dateGreater(date, *period.end))
        error(102);
}

}  // namespace

void checkContractCode(std::string_view code) {
    checkText(code, kDigitChars, TextMode::Code);
    // Length is checked apart from the characters, so a long code can give two errors.
    if (code.size() > 2) error(27);
}

void checkEmploymentFormType(std::string_view formType) {
    if (checkText(formType, kEmploymentTypes, TextMode::Text) == 255) error(38);
    if (formType.size() > 1) error(27);
}

void checkEmploymentPeriodStart(std::string_view start, std::string_view end, std::string_view fillDate,
                                std::string_view packStart, std::string_view formatVersion) {
    const auto date = headerPeriodDate(start, formatVersion);
    if (!date) return;
    // A start after today stops every further comparison.
    if (dateAfterToday(*date)) return error(64);
    if (const auto endDate = parseDate(end); endDate && dateGreater(*date, *endDate)) error(58);
    if (const auto filled = parseDate(fillDate); filled && dateGreater(*date, *filled)) error(65);
    if (date->year < 2000) error(66);
    // The period may not start before the pack's own start.
    if (const auto pack = parseDate(packStart); pack && dateGreater(*pack, *date)) error(101);
}

void checkEmploymentPeriodEnd(std::string_view end, std::string_view start, std::string_view packEnd,
                              std::string_view formatVersion) {
    const auto date = headerPeriodDate(end, formatVersion);
    if (!date) return;
    // A period may end after today; its other rules then wait for that day.
    if (dateAfterToday(*date)) return;
    if (const auto startDate = parseDate(start); startDate && dateGreater(*startDate, *date)) error(58);
    if (date->year < 2000) error(66);
    // The period may not end after the pack's end.
    if (const auto pack = parseDate(packEnd); pack && dateGreater(*date, *pack)) error(102);
}

void checkMovementCount(std::string_view count, std::string_view formType, std::int64_t actual) {
    const bool cancelling = formType == kCancelling;
    // A cancelling document reports no 38 here; its count is read as 0 when it does not parse and
    // still compared with the rows found.
    if (checkText(count, kDigitChars, TextMode::Code) == 255 && !cancelling) {
        error(38);
        return;
    }
    const auto number = parseInteger(count);
    if (number || cancelling) {
        const std::int64_t value = number.value_or(0);
        // Example: count "3" with 4 rows found raises 17 with parameter "4"; count "0" in a
        // non-cancelling document raises 55 instead.
        if (value < 1 && !cancelling) {
            error(55);
        } else if (value != actual) {
            addParam(std::to_string(actual));
            error(17);
        }
    }
    // A count longer than five characters is reported whatever its value.
    if (count.size() > 5) error(27);
}

void checkMovementName(std::string_view namePart, int which) {
    // A row's name is judged as a registration's questionnaire judges it,
    // and only the surname is written out in full.
    const auto part = static_cast<NamePart>(which & 0xFF);
    checkPersonName(namePart, kRegistration, part, part == NamePart::Surname);
    // Name parts other than the surname are single letters, so anything longer is 27.
    if (part != NamePart::Surname && namePart.size() > 1) error(27);
}

void checkMovementInsuranceNumber(std::string_view insNo, bool isRegistration, bool withPersonalNumbers) {
    if (insNo.empty()) {
        error(38);
        return;
    }
    // Without personal numbers the field holds an encoded number, which is decoded before it is
    // checked.
    checkInsuranceNumber(withPersonalNumbers ? std::string(insNo) : decodeNumber(insNo));
    if (isRegistration) {
        // Numbers of the regions "VA" and "VF" are registered by a full
        // questionnaire only.
        std::size_t at = insNo.find("VA");
        // "VF" is looked for only when the text has no "VA"; only a match at position 11 counts.
        if (at == std::string_view::npos) at = insNo.find("VF");
        if (at == 11) error(124);
    }
}

void checkHireDate(std::string_view hireDate, std::string_view docType, std::string_view dismissDate,
                   std::string_view hireCode, const ReportingPeriod& period) {
    if (hireDate.empty()) {
        // Empty hire date: a registration under code "01" or "02" needs it (38), and a report with
        // no dismissal date has no movement at all (29).
        if (docType == kRegistration && isEmploymentOrMembership(hireCode)) error(38);
        if (dismissDate.empty() && isReport(docType)) error(29);
        return;
    }
    if (const auto hired = parseDate(hireDate); !hired) {
        error(57);
    } else if (dateAfterToday(*hired)) {
        error(64);
    } else {
        // Only reports compare with a dismissal date: hiring after dismissal is 59.
        if (isReport(docType))
            if (const auto dismissed = parseDate(dismissDate); dismissed && dateGreater(*hired, *dismissed))
                error(59);
        checkWithinPeriod(*hired, period);
    }
    // These two tests run whether or not the date parsed.
    if (docType == kCancelling) error(30);
    // A registration under civil contract "03" may give no hire date.
    if (docType == kRegistration && hireCode == "03") error(116);
}

void checkDismissDate(std::string_view dismissDate, std::string_view docType, const ReportingPeriod& period) {
    if (dismissDate.empty()) return;
    if (const auto dismissed = parseDate(dismissDate); !dismissed)
        error(57);
    else if (dateAfterToday(*dismissed))
        error(64);
    else
        checkWithinPeriod(*dismissed, period);
    // A cancelling document names no movement; a registration no dismissal.
    if (docType == kCancelling)
        error(30);
    else if (docType == kRegistration)
        error(116);
}

void checkHireCode(std::string_view hireCode, std::string_view docType, std::string_view hireDate,
                   std::string_view formatVersion) {
    checkContractCode(hireCode);
    if (!hireCode.empty()) {
        const bool civilAtRegistration = hireCode == "03" && docType == kRegistration;
        if (!isEmploymentOrMembership(hireCode) && !civilAtRegistration) error(105);
        if (docType == kCancelling) error(30);
    } else if (isReport(docType) || docType == kRegistration) {
        // An empty code: the latest format always needs it (38), older formats only when a hire
        // date is given (31).
        if (isLatestFormat(formatVersion))
            error(38);
        else if (!hireDate.empty())
            error(31);
    }
}

void checkDismissCode(std::string_view dismissCode, std::string_view docType, std::string_view hireCode,
                      std::string_view dismissDate, std::string_view formatVersion) {
    if (isLatestFormat(formatVersion)) {
        // The latest version has no dismissal contract kind.
        if (!dismissCode.empty()) error(116);
        return;
    }
    checkContractCode(dismissCode);
    if (!dismissCode.empty()) {
        if (!isEmploymentOrMembership(dismissCode)) error(105);
        if (docType == kCancelling) error(30);
        // When both codes are given they must agree, so "01" hired and "02" dismissed is 34.
        if (!hireCode.empty() && hireCode != dismissCode) error(34);
    } else if (!dismissDate.empty()) {
        // A dismissal date with no contract code is 32.
        error(32);
    }
}

void checkDismissReason(std::string_view reason, std::string_view docType) {
    // The reason is one digit, "1" or "2"; an empty reason passes every test.
    checkText(reason, kDigitChars, TextMode::Code);
    if (reason.size() > 1) error(27);
    if (reason.empty()) return;
    if (reason != "1" && reason != "2") error(104);
    if (docType == kCancelling)
        error(30);
    else if (docType == kRegistration)
        error(116);
}

}  // namespace nortak
