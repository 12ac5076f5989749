// Number coding of the no-personal-number mode: insurance numbers written
// with a Cyrillic code alphabet, character for character.
#pragma once

#include <string>
#include <string_view>

namespace nortak {

// A character outside the source alphabet becomes "-".
std::string codeNumber(std::string_view plain);
std::string decodeNumber(std::string_view coded);

// Not empty and made only of code-alphabet characters.
bool isCodedNumber(std::string_view value);

}  // namespace nortak
