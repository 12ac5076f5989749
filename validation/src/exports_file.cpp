// Exports of the whole-file services.
#include "control_number.h"
#include "export_shell.h"
#include "whole_file_check.h"

using namespace nortak;

NORTAK_API double CHECKFILE(const char* FileName, const char* Folder) {
    return guarded(kCheckFailed, [&] { return checkFile(text(FileName), text(Folder)); });
}

NORTAK_API const char* CONTROLNUMBER(const char* FileName) {
    return guarded("", [&]() -> const char* {
        auto& result = state().controlNumberResult;
        result = controlNumber(text(FileName)).value_or("");
        return result.c_str();
    });
}
