// Text utilities of the data-entry program, on Windows-1251 text: the
// program's own upper case, and the Latin look-alikes that the library's
// number checks expect in place of Cyrillic capitals.
#pragma once

#include <string>
#include <string_view>

namespace ambrel::input_rules {

// Latin a..z and Cyrillic а..я, ё to their capitals; anything else as it is.
char upCaseRus(char c);
std::string upperCaseRus(std::string_view text);

// The Cyrillic capitals "ЕТОРАНКХСВМ" become the Latin "ETOPAHKXCBM"; every
// other character, lower case included, stays.
std::string latinLookAlike(std::string_view text);

}  // namespace ambrel::input_rules
