// The whole-file check's result: the library returns the number of errors
// plus the number of warnings divided by 100000, or a negative failure code.
#pragma once

#include <QString>

#include <functional>

namespace veskor {

struct CheckOutcome {
    bool completed = false;  // false: the check failed, see `failure`
    int errors = 0;
    int warnings = 0;
    QString failure;  // the message for a failed check
};

// What the library's check gave back: its result and, with a check that
// could not be completed, the system's error number it left in errno for a
// file of the report folder it could not write (0: none).
struct CheckCall {
    double result = -4.0;
    int writeError = 0;
};

// Runs the check on this thread, reading errno right after it.
CheckCall callCheck(const std::function<double(const char* fileName, const char* folder)>& check,
                    const char* fileName, const char* folder);

// `fileName`: the file checked, named by the message of a file that could
// not be opened. `reportFolder`: the folder the check writes its report
// files into; a check that could not be completed tells why, from
// `writeError`, or, with none, from a trial of the folder, and names the
// report file or the folder that took nothing as in `shownFolder`, the
// folder the user knows them in.
CheckOutcome decodeCheckResult(double result, const QString& fileName, const QString& reportFolder,
                               const QString& shownFolder, int writeError = 0);

}  // namespace veskor
