// Exports of the whole-file services.
#include "control_number.h"
#include "export_shell.h"
#include "whole_file_check.h"

#include <cerrno>

using namespace nortak;

NORTAK_API double CHECKFILE(const char* FileName, const char* Folder) {
    int writeError = 0;
    const double result = guarded(kCheckFailed, [&] { return checkFile(text(FileName), text(Folder), writeError); });
    // Why the check could not finish goes back as C functions give it, in
    // errno: the result is all the export has.
    if (result == kCheckFailed) errno = writeError;
    return result;
}

NORTAK_API const char* CONTROLNUMBER(const char* FileName) {
    return guarded("", [&]() -> const char* {
        auto& result = state().controlNumberResult;
        result = controlNumber(text(FileName)).value_or("");
        return result.c_str();
    });
}
