// Field checks of the hiring and dismissal document (ПУ-2) and its rows.
#include "employment_checks.h"
#include "export_shell.h"

using namespace nortak;

NORTAK_API const char* CheckC_01_TYP(const char* FormType) {
    return fieldCheck([&] { checkEmploymentFormType(text(FormType)); });
}

// The format version comes from the library state. Outside a whole-file check it is the latest
// one, in which the header period must stay empty.
NORTAK_API const char* CheckC_02_DNP(const char* Start, const char* End, const char* FillDate, const char* PackStart) {
    return fieldCheck([&] {
        checkEmploymentPeriodStart(text(Start), text(End), text(FillDate), text(PackStart), state().formatVersion);
    });
}

NORTAK_API const char* CheckC_03_DKP(const char* End, const char* Start, const char* PackEnd) {
    return fieldCheck([&] { checkEmploymentPeriodEnd(text(End), text(Start), text(PackEnd), state().formatVersion); });
}

// Actual is widened from int to the rule's 64-bit count.
NORTAK_API const char* CheckC_04_KOL(const char* Count, const char* FormType, int Actual) {
    return fieldCheck([&] { checkMovementCount(text(Count), text(FormType), Actual); });
}

// Unlike the ПУ-1 name exports, Which is passed whole rather than reduced to its low byte, so
// 0x101 is not read as 1.
NORTAK_API const char* CheckD_01_FIO(const char* NamePart, int Which) {
    return fieldCheck([&] { checkMovementName(text(NamePart), Which); });
}

// Whether the insurance number is coded follows the mode last set by SetModeNotLN. IsReg counts
// only by its low byte.
NORTAK_API const char* CheckD_04_SN(const char* InsNo, int IsReg) {
    return fieldCheck(
        [&] { checkMovementInsuranceNumber(text(InsNo), flag(IsReg), state().withPersonalNumbers != 0); });
}

NORTAK_API const char* CheckD_05_DPR(const char* HireDate, const char* DocType, const char* DismissDate,
                                     const char* HireCode, const char* PeriodStart, const char* PeriodEnd) {
    // The reporting period is rebuilt on every call from the two period texts and the format
    // version.
    return fieldCheck([&] {
        checkHireDate(text(HireDate), text(DocType), text(DismissDate), text(HireCode),
                      reportingPeriod(text(PeriodStart), text(PeriodEnd), state().formatVersion));
    });
}

NORTAK_API const char* CheckD_06_KODP(const char* HireCode, const char* DocType, const char* HireDate) {
    return fieldCheck([&] { checkHireCode(text(HireCode), text(DocType), text(HireDate), state().formatVersion); });
}

NORTAK_API const char* CheckD_07_DUV(const char* DismissDate, const char* DocType, const char* PeriodStart,
                                     const char* PeriodEnd) {
    // The period is built the same way as in CheckD_05_DPR, so the same texts give hire and
    // dismissal dates one common period.
    return fieldCheck([&] {
        checkDismissDate(text(DismissDate), text(DocType),
                         reportingPeriod(text(PeriodStart), text(PeriodEnd), state().formatVersion));
    });
}

NORTAK_API const char* CheckD_08_KODU(const char* DismissCode, const char* DocType, const char* HireCode,
                                      const char* DismissDate) {
    // The dismissal code rule also receives the row's hire code and dismissal date.
    return fieldCheck([&] {
        checkDismissCode(text(DismissCode), text(DocType), text(HireCode), text(DismissDate), state().formatVersion);
    });
}

NORTAK_API const char* CheckD_09_PRU(const char* Reason, const char* DocType) {
    return fieldCheck([&] { checkDismissReason(text(Reason), text(DocType)); });
}
