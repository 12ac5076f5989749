// Helpers for tables of export cases: arguments are written in UTF-8 and
// cross the library's interface in Windows-1251, as the programs send them.
#pragma once

#include <string>
#include <string_view>

#include "codec/cp1251.h"
#include "nortak.h"

namespace export_cases {

// A UTF-8 argument as the library receives it.
inline std::string w(std::string_view utf8) { return codec::fromUtf8(utf8); }

// The message of a code as the programs show it, in UTF-8.
inline std::string messageOf(int code) { return codec::toUtf8(GetErrorStr(code)); }

}  // namespace export_cases
