// Rules of the fields that several forms share (registration number, phone,
// fill date, reporting quarters and year) and of the payer's code and name.
// Each appends its findings to the current ErrorList.
#pragma once

#include <string_view>

namespace nortak {

// packRegNo: the pack description's registration number, empty when unknown.
void checkRegNom(std::string_view regNo, std::string_view packRegNo);
void checkPhone(std::string_view phone);
void checkFillDate(std::string_view fillDate);
// formType: the document's type letter; fillDate: its date of filling.
void checkQuarters(std::string_view quarters, std::string_view formType, std::string_view fillDate);
void checkReportYear(std::string_view year, std::string_view fillDate);
void checkPayerUnn(std::string_view unn);
void checkPayerName(std::string_view name);

}  // namespace nortak
