// Exports of the shared fields and the payer's fields.
#include "export_shell.h"
#include "shared_field_checks.h"

using namespace nortak;

// The registration number is checked against the one from the pack.
NORTAK_API const char* Check_00_RegNom(const char* RegNo, const char* PackRegNo) {
    return fieldCheck([&] { checkRegNom(text(RegNo), text(PackRegNo)); });
}

NORTAK_API const char* Check_00_Tel(const char* Phone) {
    return fieldCheck([&] { checkPhone(text(Phone)); });
}

NORTAK_API const char* Check_00_DDOC(const char* FillDate) {
    return fieldCheck([&] { checkFillDate(text(FillDate)); });
}

// Both the quarters and the report year are judged against the fill date; the quarters rule also
// needs the form type.
NORTAK_API const char* Check_00_KVRT(const char* Quarters, const char* FormType, const char* FillDate) {
    return fieldCheck([&] { checkQuarters(text(Quarters), text(FormType), text(FillDate)); });
}

NORTAK_API const char* Check_00_YEAR(const char* Year, const char* FillDate) {
    return fieldCheck([&] { checkReportYear(text(Year), text(FillDate)); });
}

// The payer's UNN rule and name rule each take no other field.
NORTAK_API const char* CheckP_01_UNN(const char* Unn) {
    return fieldCheck([&] { checkPayerUnn(text(Unn)); });
}

NORTAK_API const char* CheckP_03_N(const char* Name) {
    return fieldCheck([&] { checkPayerName(text(Name)); });
}
