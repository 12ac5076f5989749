/*
 * Checks the monthly accrual rows: month, payments, benefits and contributions. Each function
 * appends its findings to the current ErrorList through addError. checkAccrualMonth also records
 * every valid month in the month set of the shared library state, so the duplicate test covers all
 * rows that share that set. Amounts are read with parseInteger.
 */
#include "accrual_checks.h"

#include <cstdint>
#include <optional>

#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "library_state.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

namespace {

void error(int number) { addError(Kind::Error, number); }

// An amount as the row rules read it: a number, empty, or neither.
struct Amount {
    std::optional<std::int64_t> value;
    bool empty;
};

// Keeps two separate facts: whether parseInteger gave a number, and whether the text was empty.
// Text that is not a number, such as "abc", is neither.
Amount readAmount(std::string_view text) { return {parseInteger(text), text.empty()}; }

// Text that is not a number is neither empty nor zero, so it never counts as an empty amount here.
bool emptyOrZero(const Amount& a) { return a.empty || a.value == 0; }

// Empty counts as 0 and any text that is not a number as -1.
std::int64_t amountOrMinusOne(std::string_view text) {
    if (text.empty()) return 0;
    return parseInteger(text).value_or(-1);
}

void checkAmountText(std::string_view amount) {
    checkText(amount, kDigitChars, TextMode::Code);
    // The length limit is tested even after a character error, so "12345678901" can give error 37
    // and error 27 together.
    if (amount.size() > 10) error(27);
}

}  // namespace

void checkAccrualMonth(std::string_view month, std::string_view contractDate, std::string_view year,
                       bool checkDuplicate) {
    // 255 means the month is empty: error 38, and no further test.
    if (checkText(month, kDigitChars, TextMode::Code) == 255) {
        error(38);
        return;
    }
    if (month.size() > 2) error(27);
    // A month outside 1..12, such as "13", gives error 80 and returns before the month set is
    // touched, so an invalid month is never recorded.
    const std::int64_t m = leadingValue(month);
    if (m < 1 || m > 12) {
        error(80);
        return;
    }
    auto& seen = state().monthsSeen;
    if (checkDuplicate && seen.test(m)) error(78);
    // The month is recorded even when checkDuplicate is false, so later rows that do test for
    // duplicates still see it.
    seen.set(m);

    if (contractDate.empty()) return;
    const auto contract = calendarDate(contractDate);
    const auto reportYear = parseInteger(year);
    // Example: the contract falls in month 5 of the reporting year and the row's month is 3, so
    // error 130. A contract in another year, or a date or year that cannot be read, skips the
    // test.
    if (contract && reportYear && contract->year == *reportYear && m < contract->month) error(130);
}

void checkPayments(std::string_view pay, std::string_view benefit, std::string_view contrib,
                   std::string_view docType) {
    checkAmountText(pay);
    const Amount p = readAmount(pay), b = readAmount(benefit), c = readAmount(contrib);
    // The order matters, and at most one of 88 and 89 is reported. With pay 100 and contributions
    // 100, error 88 is given and the emptiness rules are not reached.
    if (p.value && *p.value >= 1 && c.value && *c.value >= *p.value)
        error(88);
    else if (p.empty && b.empty && c.empty)
        error(89);
    else if ((docType == "И"_w || docType == "П"_w) && emptyOrZero(p) && emptyOrZero(b) && emptyOrZero(c))
        error(89);
}

void checkBenefits(std::string_view benefit) { checkAmountText(benefit); }

void checkContributions(std::string_view contrib, std::string_view pay) {
    checkAmountText(contrib);
    // Examples: pay "" with contributions "5" gives p 0 and c 5, so error 86. Pay "100" with
    // contributions "0" gives error 87. A pay that cannot be read becomes -1, so neither rule
    // fires.
    const std::int64_t c = amountOrMinusOne(contrib), p = amountOrMinusOne(pay);
    if (p == 0 && c > 0)
        error(86);
    else if (p > 0 && c == 0)
        error(87);
}

}  // namespace nortak
