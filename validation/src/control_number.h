// The control number of an electronic document file, printed on its
// description page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nortak {

// The file's bytes summed in groups of four as two 16-bit halves, the carry
// of the low half going into the high one and the carry of the high half
// back into the low one; 8 upper-case hexadecimal digits. Nothing when the
// file cannot be read.
std::optional<std::string> controlNumber(std::string_view fileName);

}  // namespace nortak
