// Exports whose rules are not written yet: they answer "nothing found".
#include "export_shell.h"

using namespace nortak;

NORTAK_API double CHECKFILE(const char*, const char*) { return -1.0; }
NORTAK_API const char* CONTROLNUMBER(const char*) { return ""; }
