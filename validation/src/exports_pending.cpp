// Exports whose rules are not written yet: they answer "nothing found".
#include "export_shell.h"

using namespace nortak;

NORTAK_API const char* CheckA_01_TYP(const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_02_FIO(const char*, const char*, int, int) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_05_POL(const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_06_GR(const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_07_DR(const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_08_GOR(const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_09_RAY(const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_10_OBL(const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_11_STRN(const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_12_PSER(const char*, const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_13_PNOM(const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_14_PDV(const char*, const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_15_PKV(const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_16_PLN(const char*, const char*, const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_17_IND(const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_18_ADDR(const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_22_SNom(const char*, const char*, const char*, const char*, const char*) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_23_FIO(const char*, const char*, int) { return fieldCheck([] {}); }
NORTAK_API const char* CheckA_26_DR(const char*, const char*, const char*) { return fieldCheck([] {}); }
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
