// Rules of the hiring and dismissal document (ПУ-2) and its movement rows
// (ДВИЖ). Each appends its findings to the current ErrorList.
#pragma once

#include <cstdint>
#include <string_view>

#include "dates.h"

namespace nortak {

// A contract kind: digits, at most two of them.
void checkContractCode(std::string_view code);

// The document's type: "И", "К" or "О".
void checkEmploymentFormType(std::string_view formType);

// The document's own period dates, filled only before the latest format;
// pack dates come from the pack description and may be empty.
void checkEmploymentPeriodStart(std::string_view start, std::string_view end, std::string_view fillDate,
                                std::string_view packStart, std::string_view formatVersion);
void checkEmploymentPeriodEnd(std::string_view end, std::string_view start, std::string_view packEnd,
                              std::string_view formatVersion);

// The number of movement rows against the rows that follow the header.
void checkMovementCount(std::string_view count, std::string_view formType, std::int64_t actual);

// Surname (which 1), name initial (2) or patronymic initial (3) of a row.
void checkMovementName(std::string_view namePart, int which);

// The row's insurance number; coded in the no-personal-number mode.
void checkMovementInsuranceNumber(std::string_view insNo, bool isRegistration, bool withPersonalNumbers);

// Hiring and dismissal dates of a row, within the document's reporting
// period (see reportingPeriod()).
void checkHireDate(std::string_view hireDate, std::string_view docType, std::string_view dismissDate,
                   std::string_view hireCode, const ReportingPeriod& period);
void checkDismissDate(std::string_view dismissDate, std::string_view docType, const ReportingPeriod& period);

void checkHireCode(std::string_view hireCode, std::string_view docType, std::string_view hireDate,
                   std::string_view formatVersion);
void checkDismissCode(std::string_view dismissCode, std::string_view docType, std::string_view hireCode,
                      std::string_view dismissDate, std::string_view formatVersion);
void checkDismissReason(std::string_view reason, std::string_view docType);

}  // namespace nortak
