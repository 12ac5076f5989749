// The whole-file check's result: the library returns the number of errors
// plus the number of warnings divided by 100000, or a negative failure code.
#pragma once

#include <QString>

namespace veskor {

struct CheckOutcome {
    bool completed = false;  // false: the check failed, see `failure`
    int errors = 0;
    int warnings = 0;
    QString failure;  // the message for a failed check
};

// `fileName`: the file checked, named by the message of a file that could
// not be opened. `reportFolder`: the folder the check writes its report
// files into; a check that could not be completed names it, with why, when
// it takes no files.
CheckOutcome decodeCheckResult(double result, const QString& fileName, const QString& reportFolder);

}  // namespace veskor
