// Rules of the monthly accrual rows (НЧСЛ) of the individual information.
// Each appends its findings to the current ErrorList.
#pragma once

#include <string_view>

namespace nortak {

// The row's month: 1 to 12, once per document when checkDuplicate is set
// (the month set records every month accepted), not before the month of
// the contract when the contract falls in the reporting year.
void checkAccrualMonth(std::string_view month, std::string_view contractDate, std::string_view year,
                       bool checkDuplicate);

// Payments, with the row's benefits and contributions: a row must carry
// something, and contributions stay below payments.
void checkPayments(std::string_view pay, std::string_view benefit, std::string_view contrib,
                   std::string_view docType);

void checkBenefits(std::string_view benefit);

// Contributions go with payments and only with them.
void checkContributions(std::string_view contrib, std::string_view pay);

}  // namespace nortak
