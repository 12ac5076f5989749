// Rules of the header of the individual information (ПУ-3). Each appends
// its findings to the current ErrorList.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library_state.h"

namespace nortak {

using ActivityFlags = LibraryState::ActivityFlags;

// The values of an activity flag.
namespace presence {
inline constexpr std::uint8_t kNo = 0, kYes = 1, kUnknown = 255;
}

// The document's type: "И", "К", "О" or "П".
void checkIndividualFormType(std::string_view formType);

// The person's category against the service rows the document holds; a flag
// that is unknown satisfies every rule that needs it.
void checkCategory(std::string_view category, std::string_view docType, const ActivityFlags& flags);

void checkContractNumber(std::string_view contractNo, std::string_view category);

// The contract date, required for category "03" and kept for the accrual
// rows when the category has a contract.
void checkContractDate(std::string_view contractDate, std::string_view category);

// The document's own period dates, filled only before the latest format;
// pack dates come from the pack description and may be empty.
void checkIndividualPeriodStart(std::string_view start, std::string_view packStart, std::string_view formatVersion);
void checkIndividualPeriodEnd(std::string_view end, std::string_view packEnd, std::string_view formatVersion);

// A total of the accrual rows against the sum computed from them (negative:
// not known); message is the finding for a difference (81, 82 or 83).
void checkAccrualTotal(std::string_view total, std::int64_t computed, int message);

// A row count against the rows counted; message is 84 or 85.
void checkRowTotal(std::string_view count, std::int64_t computed, int message);

// What the whole-file check tells the rules about the ПУ-3 document under
// check: the kinds of its service rows, the months of its accrual rows and
// its contract date.

// Before looking over a document's rows: none of the four kinds seen yet.
void startActivityLookAhead();
// A service row's activity code, exactly as written.
void noteActivity(std::string_view code);
// After the document's fields are checked: the kinds are unknown again.
void forgetActivities();
const ActivityFlags& activityFlags();

// At each ПУ-3 header: no month seen yet.
void clearMonthSet();

// The contract date of the last contract-date check, for the accrual rows.
const std::string& keptContractDate();

}  // namespace nortak
