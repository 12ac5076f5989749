/*
 * Checks the fields of a period-of-service row, each rule reporting numbered errors through
 * addError. The start and end dates are checked against the document's ReportingPeriod, and the
 * start is also checked against the end; a cancelling activity mark instead requires both dates to
 * be empty. The activity kind that findActivityKind returns decides whether the profession code,
 * the additional figure and the working week may or must be filled. A person's category can allow
 * only one activity kind.
 */
#include "service_checks.h"

#include "activity_kinds.h"
#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

namespace {

// The profession whose special-list-1 row counts its week in minutes.
constexpr std::string_view kMinutesProfession = "11465";

void error(int number) { addError(Kind::Error, number); }

bool takesProfessionCode(std::string_view activity) {
    return activity == activity::kTextile || activity == activity::kSpecialList1 ||
           activity == activity::kSpecialList2;
}

// The one activity kind that a category allows; empty for the others.
std::string_view onlyKindOfCategory(std::string_view category) {
    if (category == "03") return activity::kContract;
    if (category == "04") return activity::kUnemployed;
    if (category == "05") return activity::kConvict;
    return {};
}

// Required with a unit, not filled without one; unknown kinds pass.
void checkFilledByUnit(std::string_view value, const ActivityKind* kind) {
    // checkActivity reports an unknown kind with error 98, except for a cancelling mark in a "К"
    // document.
    if (!kind) return;
    if (kind->unit == ActivityUnit::None && !value.empty())
        error(110);
    else if (kind->unit != ActivityUnit::None && value.empty())
        error(38);
}

}  // namespace

void checkServiceStart(std::string_view start, std::string_view activity, std::string_view end,
                       const ReportingPeriod& period) {
    if (isCancellingMark(activity)) {
        if (!start.empty()) error(41);
        return;
    }
    if (start.empty()) return error(38);
    const auto date = parseDate(start);
    if (!date) return error(57);
    // A date after today reports 64 and skips the comparisons with the period and the end. The
    // year limit is still checked.
    if (dateAfterToday(*date)) {
        error(64);
    } else {
        if (activity != activity::kContract && period.start && dateGreater(*period.start, *date)) error(101);
        // An end that does not parse skips error 125 here, because checkServiceEnd reports it.
        if (const auto endDate = parseDate(end); endDate && dateGreater(*date, *endDate)) error(125);
        if (period.end && dateGreater(*date, *period.end)) error(102);
    }
    if (date->year < 2000) error(66);
}

void checkServiceEnd(std::string_view end, std::string_view activity, const ReportingPeriod& period) {
    if (isCancellingMark(activity)) {
        if (!end.empty()) error(41);
        return;
    }
    if (end.empty()) return error(38);
    const auto date = parseDate(end);
    if (!date) return error(57);
    if (dateAfterToday(*date)) {
        error(64);
    } else if (period.start) {
        // Without a period start, no comparison is made. An end before the period start reports
        // 101 unless the activity is a contract, and only an end that is not before the period
        // start is compared with the period end.
        if (dateGreater(*period.start, *date)) {
            if (activity != activity::kContract) error(101);
        } else if (period.end && dateGreater(*date, *period.end)) {
            error(102);
        }
    }
    if (date->year < 2000) error(66);
}

void checkProfessionCode(std::string_view profCode, std::string_view activity) {
    if (!profCode.empty()) {
        checkText(profCode, kDigitChars, TextMode::Code);
        if (profCode.size() > 5) error(27);
    }
    if (activity == activity::kTextile && profCode.empty()) error(38);
    // An empty activity never leads to error 100.
    if (!activity.empty() && !takesProfessionCode(activity) && !profCode.empty()) error(100);
}

void checkActivity(std::string_view activity, std::string_view docType, std::string_view category) {
    // A result of 255 from checkText reports 38 and the checks go on; a code longer than ten
    // characters reports 27 and ends the rule.
    if (checkText(activity, kActivityChars, TextMode::Code) == 255) {
        error(38);
    } else if (activity.size() > 10) {
        error(27);
        return;
    }
    // A cancelling mark counts as a known kind only in a document of type "К".
    const bool cancelsInCorrection = isCancellingMark(activity) && docType == "К"_w;
    if (!findActivityKind(activity) && !cancelsInCorrection) error(98);

    if (const std::string_view only = onlyKindOfCategory(category); !only.empty()) {
        if (activity != only) {
            addParam(category);
            addParam(only);
            error(131);
        }
    } else if (category == "06") {
        error(132);
    }
}

void checkAdditionalFigure(std::string_view figure, std::string_view activity) {
    checkFilledByUnit(figure, findActivityKind(activity));
    if (figure.empty()) return;
    checkText(figure, kDigitChars, TextMode::Code);
    if (figure.size() > 4) error(27);
}

void checkWorkingWeek(std::string_view week, std::string_view activity, std::string_view profCode) {
    const ActivityKind* kind = findActivityKind(activity);
    checkFilledByUnit(week, kind);
    if (week.empty()) return;
    // Minutes apply to kinds counted in hours and to special list 1 with profession 11465. Such a
    // week allows up to two characters and a value of 59, beyond which error 129 is reported; any
    // other week allows one character and a value of 7, beyond which error 108 is reported.
    const bool minutes = (kind && kind->unit == ActivityUnit::Hours) ||
                         (activity == activity::kSpecialList1 && profCode == kMinutesProfession);
    checkText(week, kDigitChars, TextMode::Code);
    const std::size_t longest = minutes ? 2 : 1;
    if (week.size() > longest)
        error(27);
    else if (leadingValue(week) > (minutes ? 59 : 7))
        error(minutes ? 129 : 108);
}

}  // namespace nortak
