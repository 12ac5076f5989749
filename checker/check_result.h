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

CheckOutcome decodeCheckResult(double result);

}  // namespace veskor
