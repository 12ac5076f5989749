// The whole-file service: load an electronic document file, check it and
// write the report files.
#pragma once

#include <string_view>

namespace nortak {

// Failure results; any other result is errors + warnings / 100000.
inline constexpr double kCannotOpen = -1.0;
inline constexpr double kUnknownFormat = -2.0;
inline constexpr double kCannotDeleteTemporary = -3.0;
inline constexpr double kCheckFailed = -4.0;

// The warnings the result can carry in its fraction.
inline constexpr long long kMaxEncodedWarnings = 99999;

// Checks the file and writes "errors.txt" and "errorskv.txt" into the
// folder. When the check cannot finish (a report file cannot be written, a
// sum of the file overflows, no folder is given) the result is
// kCheckFailed and the library is left as a finished check leaves it.
// `writeError`: the system's error number of the file of the folder that
// could not be created or written, 0 when none failed.
double checkFile(std::string_view fileName, std::string_view folder, int& writeError);

double encodeCounts(long long errors, long long warnings);

}  // namespace nortak
