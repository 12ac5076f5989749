/*
 * Each function checks one field and reports findings through addError, as a kind and a number. A
 * function that returns on a finding stops at the first rule the value fails, so later rules
 * assume the earlier ones passed. The registration number and the payer's code share one order:
 * character check, then length 9, then the identifier test. The quarter and year checks also read
 * the fill date. Date rules are measured against today's date and year.
 */
#include "shared_field_checks.h"

#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "identifiers.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

void checkRegNom(std::string_view regNo, std::string_view packRegNo) {
    // A checkText result of 255 gives finding 38, the same one the other checks report for an
    // empty field.
    if (checkText(regNo, kDigitChars, TextMode::Code) == 255) return addError(Kind::Error, 38);
    if (regNo.size() != 9) return addError(Kind::Error, 25);
    if (!isValidRegNo(regNo)) return addError(Kind::Error, 1);
    // The pack's number is compared only after the number itself passed every rule, since each
    // earlier failure returns.
    if (!packRegNo.empty() && packRegNo != regNo) {
        addParam(packRegNo);
        addError(Kind::Error, 21);
    }
}

void checkPhone(std::string_view phone) {
    if (phone.empty()) return;
    // The character check's result is not used here, so the length rules still run. A length of 1
    // or 2 gives 28, and more than 11 gives 27.
    checkText(phone, kPhoneChars, TextMode::Text);
    if (phone.size() <= 2)
        addError(Kind::Error, 28);
    else if (phone.size() > 11)
        addError(Kind::Error, 27);
}

void checkFillDate(std::string_view fillDate) {
    if (fillDate.empty()) return addError(Kind::Error, 38);
    const auto date = parseDate(fillDate);
    if (!date) return addError(Kind::Error, 57);
    // A future date gives 64. A year two or more before the current one gives 67, while last year
    // passes.
    if (dateAfterToday(*date))
        addError(Kind::Error, 64);
    else if (date->year < currentYear() - 1)
        addError(Kind::Error, 67);
}

void checkQuarters(std::string_view quarters, std::string_view formType, std::string_view fillDate) {
    if (quarters.empty()) {
        // An empty quarter field is an error only for types И, К and О.
        if (formType == "И"_w || formType == "К"_w || formType == "О"_w) addError(Kind::Error, 38);
        return;
    }
    if (formType == "Р"_w) addError(Kind::Error, 41);
    if (!isQuartersCode(quarters)) return addError(Kind::Error, 114);
    // Only the months count: a fill date before the period's first month is
    // an error, one inside the period a warning.
    const auto filled = calendarDate(fillDate);
    if (!filled) return;
    // With quarters "23", the first month is 3*2-2 = 4 and the last is 6, so a fill date in May
    // gives warning 137.
    const int firstMonth = 3 * (quarters.front() - '0') - 2;
    const int lastMonth = 3 * (quarters.back() - '0');
    if (firstMonth > filled->month)
        addError(Kind::Error, 138);
    else if (lastMonth > filled->month)
        addError(Kind::Warning, 137);
}

void checkReportYear(std::string_view year, std::string_view fillDate) {
    if (year.empty()) return addError(Kind::Error, 38);
    checkText(year, kDigitChars, TextMode::Text);
    const std::int64_t value = leadingValue(year);
    // leadingValue reads "2023x" as 2023, so trailing non-digits reach the range checks as that
    // value.
    if (value > currentYear()) return addError(Kind::Error, 115);
    if (value < 2000) return addError(Kind::Error, 66);
    // The fill date's year is compared only when it is written in digits;
    // a fill date that is none gets its own finding.
    const std::string_view fillYear = fillDate.size() == 10 ? fillDate.substr(6) : std::string_view();
    if (!fillYear.empty() && allDigits(fillYear) && leadingValue(fillYear) < value) addError(Kind::Error, 120);
}

void checkPayerUnn(std::string_view unn) {
    if (checkText(unn, kDigitChars, TextMode::Code) == 255) return addError(Kind::Error, 38);
    if (unn.size() != 9) return addError(Kind::Error, 25);
    if (!isValidUnn(unn)) addError(Kind::Error, 0);
}

void checkPayerName(std::string_view name) {
    if (name.empty()) return addError(Kind::Error, 38);
    if (name.size() < 2) addError(Kind::Error, 28);
    if (name.size() > 255) addError(Kind::Error, 27);
}

}  // namespace nortak
