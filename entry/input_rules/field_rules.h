// What the data-entry program makes of the text typed into a column, as
// pure functions: typed text in (Windows-1251), the text or value the
// column is to store out, or the refusal. Binding them to the columns is
// column_rules.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dataset/date_time.h"
#include "dataset/status.h"

namespace ambrel::input_rules {

// The message of a date that cannot be read (UTF-8).
inline constexpr std::string_view kWrongDate = "Неверная дата!";

// What a date typed with its year left blank ("dd/mm/    ") stands for.
struct BlankYear {
    enum class Kind {
        Current,  // the current year
        Owner,    // the year of the row's document; the current year when it has none
        Refused,  // the date belongs to no document: refused
    };
    Kind kind = Kind::Current;
    std::string_view ownerYear;  // Owner: the document's year as stored
};

// A date typed through the entry mask "dd/mm/yyyy". Nothing typed (blanks
// and separators only) clears the column; "dd/mm" means the current year.
// Fails with kWrongDate when the text is no valid date.
dataset::Status readDate(std::string_view typed, const BlankYear& blankYear, int currentYear,
                         std::optional<dataset::Date>& out);

// A year typed with fewer than four digits takes its leading digits from
// the current year: "7" in 2003 is "2007", "15" is "2015". Blanks are dropped.
std::string completeYear(std::string_view typed, int currentYear);

// The quarters code: the text before the first blank, so that the pick-list
// entry "12 - I Полугодие" stores "12".
std::string_view quartersCode(std::string_view typed);

// Personal and insurance numbers: Cyrillic look-alike capitals become Latin,
// except in the no-personal-number mode, where numbers are kept as typed.
std::string numberText(std::string_view typed, bool noPersonalNumbers);

// A region of birth that names no region, territory or republic gets the
// word " ОБЛАСТЬ" after it.
std::string regionText(std::string_view typed);

// The number of the next pack: nothing or 0 means 1.
std::string_view packNumberText(std::string_view typed);

// Amounts of the month rows are at most ten characters long.
bool amountFits(std::string_view typed);

// Contributions on a payment at a rate in percent: amount × rate / 100 in
// exact decimal arithmetic on the rate as written, taken to the nearest
// whole number with halves to the even neighbour. Nothing when the result
// is beyond 64 bits or the rate is no finite number.
std::optional<std::int64_t> contribution(std::int64_t amount, double percent);

}  // namespace ambrel::input_rules
