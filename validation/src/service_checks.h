// Rules of the periods of service (СТАЖ) of the individual information.
// Each appends its findings to the current ErrorList.
#pragma once

#include <string_view>

#include "dates.h"

namespace nortak {

// Start and end of the period of service, within the document's reporting
// period (see reportingPeriod()); a contract may have begun before the
// period. A cancelling row has no dates.
void checkServiceStart(std::string_view start, std::string_view activity, std::string_view end,
                       const ReportingPeriod& period);
void checkServiceEnd(std::string_view end, std::string_view activity, const ReportingPeriod& period);

// The profession code, which only a few activity kinds take.
void checkProfessionCode(std::string_view profCode, std::string_view activity);

// The activity kind, against the document's type and the person's category.
void checkActivity(std::string_view activity, std::string_view docType, std::string_view category);

// The first additional figure: required exactly when the kind has a unit.
void checkAdditionalFigure(std::string_view figure, std::string_view activity);

// The working week in days, or the minutes of a kind counted in hours.
void checkWorkingWeek(std::string_view week, std::string_view activity, std::string_view profCode);

}  // namespace nortak
