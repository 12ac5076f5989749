#include "month_periods.h"

#include <array>

#include "dataset/plain_text.h"

namespace ambrel::data_module {

bool isQuartersCode(std::string_view period) {
    static constexpr std::array<std::string_view, 10> kCodes = {"1", "2", "3", "4", "12", "23", "34", "123", "234", "1234"};
    for (std::string_view code : kCodes)
        if (period == code) return true;
    return false;
}

int periodMonthBound(std::string_view period, bool last) {
    period = dataset::trimBlanks(period);  // an imported period keeps the blanks around its code
    if (!isQuartersCode(period)) return last ? 12 : 1;
    return last ? 3 * (period.back() - '0') : 3 * (period.front() - '0') - 2;
}

}  // namespace ambrel::data_module
