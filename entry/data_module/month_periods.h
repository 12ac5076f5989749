// Which months a reporting period of a ПУ-3 covers.
#pragma once

#include <string_view>

namespace ambrel::data_module {

// One of the quarters codes "1", "2", "3", "4", "12", "23", "34", "123",
// "234", "1234".
bool isQuartersCode(std::string_view period);

// The first (last = false) or last month of a period, blanks around it
// aside; a period that is no quarters code counts as the whole year.
int periodMonthBound(std::string_view period, bool last);

}  // namespace ambrel::data_module
