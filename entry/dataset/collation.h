// Order of Windows-1251 text in the tables: signs and digits first, then the
// Latin letters, then the Cyrillic alphabet with Ё after Е (and the
// Belarusian І after И, Ў after У); letter case counts only between texts
// that are otherwise equal, and bytes decide last.
#pragma once

#include <string_view>

namespace ambrel::dataset {

int compareText(std::string_view a, std::string_view b);

}  // namespace ambrel::dataset
