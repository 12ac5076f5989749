// Number display formats of the columns, in the notation the tables use:
// up to three sections "positive;negative;zero"; in a section "0" is a
// digit always shown, "#" a digit shown when needed, "," asks for digit
// groups and "." places the decimal point. Groups are separated by a
// no-break space and decimals by a comma, as Russian texts write them.
#pragma once

#include <string>
#include <string_view>

namespace ambrel::dataset {

std::string formatNumber(double value, std::string_view format);

// Plain text of a number: shortest form, decimal comma.
std::string plainNumber(double value);

}  // namespace ambrel::dataset
