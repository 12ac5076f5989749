/*
 * Field rules for the header of a ПУ-3 document; each reports its findings through addError under
 * a fixed message number. The category rule relies on the activity flags in the shared state. A
 * whole-file check sets them with startActivityLookAhead, marks the rows it finds with
 * noteActivity, and returns them to unknown with forgetActivities once the fields are checked. The
 * contract-date rule keeps the date in the same state for the later accrual rows.
 */
#include "individual_checks.h"

#include <algorithm>
#include <string>

#include "activity_kinds.h"
#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "header_period.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

namespace {

constexpr CharClass kIndividualTypes = CharClass{}.with("ИКОП"_w);
constexpr std::string_view kCancelling = "О"_w;

// Any category outside this list gets finding 97.
constexpr std::string_view kCategories[] = {"01", "02", "03", "04", "05", "06", "10", "11", "12"};

bool isContractCategory(std::string_view category) { return category == "03" || category == "11"; }

// Every finding of these rules is of Kind::Error.
void error(int number) { addError(Kind::Error, number); }

// The category that a kind of service row belongs to: the row is required
// for it (unless the document cancels) and not allowed for any other.
void checkRowOfCategory(bool isItsCategory, std::uint8_t row, bool cancelling, int missing, int misplaced) {
    if (isItsCategory) {
        if (row == presence::kNo && !cancelling) error(missing);
    } else if (row == presence::kYes) {
        error(misplaced);
    }
}

}  // namespace

void checkIndividualFormType(std::string_view formType) {
    if (checkText(formType, kIndividualTypes, TextMode::Text) == 255) error(38);
    if (formType.size() > 1) error(27);
}

void checkCategory(std::string_view category, std::string_view docType, const ActivityFlags& flags) {
    if (checkText(category, kDigitChars, TextMode::Code) == 255) error(38);
    if (category.size() > 2) error(27);
    // A cancelling document need not hold the service rows its category requires.
    const bool cancelling = docType == kCancelling;
    checkRowOfCategory(isContractCategory(category), flags.contract, cancelling, 112, 126);
    checkRowOfCategory(category == "04", flags.unemployed, cancelling, 133, 134);
    checkRowOfCategory(category == "05", flags.convict, cancelling, 135, 136);
    // A collective-farm row fits only category "02"; an unknown flag passes.
    if (flags.collectiveFarm == presence::kYes && category != "02") error(127);
    if (std::ranges::find(kCategories, category) == std::end(kCategories)) error(97);
}

void checkContractNumber(std::string_view contractNo, std::string_view category) {
    if (contractNo.size() > 8) error(27);
    // With an empty category, any contract number passes.
    if (!contractNo.empty() && !category.empty() && !isContractCategory(category)) error(109);
}

void checkContractDate(std::string_view contractDate, std::string_view category) {
    std::string& kept = state().keptContractDate;
    // The kept date is cleared first, so an empty date or a category without a contract leaves
    // nothing from an earlier document.
    kept.clear();
    if (contractDate.empty()) {
        // An empty date is a finding only for "03", even though "11" also counts as a contract
        // category.
        if (category == "03") error(38);
        return;
    }
    if (isContractCategory(category))
        kept = contractDate;
    else
        error(110);
    // The date is parsed even after 110, so one field can get both 110 and 57.
    if (const auto date = parseDate(contractDate); !date)
        error(57);
    else if (dateAfterToday(*date))
        error(64);
}

void checkIndividualPeriodStart(std::string_view start, std::string_view packStart, std::string_view formatVersion) {
    const auto date = headerPeriodDate(start, formatVersion);
    if (!date) return;
    // A start after today gives 64 and skips the pack comparison; otherwise a pack start later
    // than the start gives 101.
    if (dateAfterToday(*date))
        error(64);
    else if (const auto pack = parseDate(packStart); pack && dateGreater(*pack, *date))
        error(101);
    // The year rule applies whether or not the earlier rules failed.
    if (date->year < 2000) error(66);
}

void checkIndividualPeriodEnd(std::string_view end, std::string_view packEnd, std::string_view formatVersion) {
    const auto date = headerPeriodDate(end, formatVersion);
    if (!date) return;
    // A period may end after today; the pack's end is then not compared.
    if (!dateAfterToday(*date))
        if (const auto pack = parseDate(packEnd); pack && dateGreater(*date, *pack)) error(102);
    if (date->year < 2000) error(66);
}

void checkAccrualTotal(std::string_view total, std::int64_t computed, int message) {
    checkText(total, kDigitChars, TextMode::Code);
    // A negative computed sum is unknown and is never compared. For example, total "150" against
    // computed 120 gives the message with the parameter "120".
    if (!total.empty() && computed >= 0 && leadingValue(total) != computed) {
        addParam(std::to_string(computed));
        error(message);
    }
    if (total.size() > 10) error(27);
}

void checkRowTotal(std::string_view count, std::int64_t computed, int message) {
    checkText(count, kDigitChars, TextMode::Code);
    // Unlike the totals, a count has no length limit.
    if (!count.empty() && leadingValue(count) != computed) error(message);
}

void startActivityLookAhead() {
    // Every kind is set to kNo, so a row that never comes stays absent rather than unknown.
    state().activityFlags = {presence::kNo, presence::kNo, presence::kNo, presence::kNo};
}

void noteActivity(std::string_view code) {
    auto& flags = state().activityFlags;
    // Codes are compared exactly as written, with no upper case applied.
    if (code == activity::kContract)
        flags.contract = presence::kYes;
    else if (code == activity::kUnemployed)
        flags.unemployed = presence::kYes;
    else if (code == activity::kConvict)
        flags.convict = presence::kYes;
    else if (code == activity::kCollectiveFarm || code == activity::kCollectiveFarmActual)
        flags.collectiveFarm = presence::kYes;
}

void forgetActivities() { state().activityFlags = {}; }

const ActivityFlags& activityFlags() { return state().activityFlags; }

void clearMonthSet() { state().monthsSeen.reset(); }

const std::string& keptContractDate() { return state().keptContractDate; }

}  // namespace nortak
