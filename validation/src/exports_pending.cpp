// Exports whose rules are not written yet: they answer "nothing found".
#include "export_shell.h"

using namespace nortak;

NORTAK_API const char* CheckC_02_DNP(const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckC_03_DKP(const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckD_05_DPR(const char*, const char*, const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckD_07_DUV(const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckI_09_DD(const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckI_10_DNP(const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckI_11_DKP(const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckS_01_DNP(const char*, const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckS_02_DKP(const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API double CHECKFILE(const char*, const char*) { return -1.0; }
NORTAK_API const char* CONTROLNUMBER(const char*) { return ""; }
