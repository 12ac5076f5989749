// Exports of the questionnaire's fields (form ПУ-1).
#include "export_shell.h"
#include "questionnaire_checks.h"

using namespace nortak;

namespace {

// Only the low byte of Which selects the name part, so 0x102 and 2 both give the NamePart with
// value 2.
NamePart namePart(int which) { return static_cast<NamePart>(which & 0xFF); }

}  // namespace

// Each export returns the ErrorList text kept in the library state, holding only this call's
// findings; the next field check overwrites it.
NORTAK_API const char* CheckA_01_TYP(const char* FormType) {
    return fieldCheck([&] { checkFormTypePu1(text(FormType)); });
}

// MinTwo counts only by its low byte, as flag() reads it.
NORTAK_API const char* CheckA_02_FIO(const char* NamePart, const char* FormType, int Which, int MinTwo) {
    return fieldCheck([&] { checkPersonName(text(NamePart), text(FormType), namePart(Which), flag(MinTwo)); });
}

// The number mode comes from the library rather than from an argument. The postal index and
// address checks take PersNo without it.
NORTAK_API const char* CheckA_05_POL(const char* Sex, const char* FormType, const char* PersNo) {
    return fieldCheck([&] { checkSex(text(Sex), text(FormType), text(PersNo), libraryNumberMode()); });
}

// The third argument is accepted for the caller's calling shape and is never read.
NORTAK_API const char* CheckA_06_GR(const char* Citizenship, const char* FormType, const char*) {
    return fieldCheck([&] { checkCitizenship(text(Citizenship), text(FormType)); });
}

NORTAK_API const char* CheckA_07_DR(const char* BirthDate, const char* FormType, const char* FillDate,
                                    const char* PersNo) {
    return fieldCheck([&] {
        checkBirthDate(text(BirthDate), text(FormType), text(FillDate), text(PersNo), libraryNumberMode());
    });
}

NORTAK_API const char* CheckA_08_GOR(const char* Town, const char* FormType, const char* PersNo) {
    return fieldCheck([&] { checkBirthTown(text(Town), text(FormType), text(PersNo), libraryNumberMode()); });
}

NORTAK_API const char* CheckA_09_RAY(const char* District) {
    return fieldCheck([&] { checkBirthDistrict(text(District)); });
}

NORTAK_API const char* CheckA_10_OBL(const char* Region) {
    return fieldCheck([&] { checkBirthRegion(text(Region)); });
}

// As in CheckA_06_GR, the third argument is not read.
NORTAK_API const char* CheckA_11_STRN(const char* Country, const char* FormType, const char*, const char* PersNo) {
    return fieldCheck([&] { checkBirthCountry(text(Country), text(FormType), text(PersNo), libraryNumberMode()); });
}

// After the form type, the series rule also receives citizenship, the passport number and the
// personal number, in that order.
NORTAK_API const char* CheckA_12_PSER(const char* Series, const char* FormType, const char* Citizenship,
                                      const char* PassNo, const char* PersNo) {
    return fieldCheck([&] {
        checkPassportSeries(text(Series), text(FormType), text(Citizenship), text(PassNo), text(PersNo),
                            libraryNumberMode());
    });
}

NORTAK_API const char* CheckA_13_PNOM(const char* PassNo, const char* FormType, const char* Citizenship,
                                      const char* PersNo) {
    return fieldCheck([&] {
        checkPassportNumber(text(PassNo), text(FormType), text(Citizenship), text(PersNo), libraryNumberMode());
    });
}

// The birth and fill dates reach the rule as raw text; the export does no parsing of its own.
NORTAK_API const char* CheckA_14_PDV(const char* IssueDate, const char* FormType, const char* BirthDate,
                                     const char* FillDate, const char* PersNo) {
    return fieldCheck([&] {
        checkPassportIssueDate(text(IssueDate), text(FormType), text(BirthDate), text(FillDate), text(PersNo),
                               libraryNumberMode());
    });
}

NORTAK_API const char* CheckA_15_PKV(const char* Issuer, const char* FormType, const char* PersNo) {
    return fieldCheck([&] { checkPassportIssuer(text(Issuer), text(FormType), text(PersNo), libraryNumberMode()); });
}

// The personal number is passed with sex, birth date, citizenship and passport series, in the
// order the rule declares them.
NORTAK_API const char* CheckA_16_PLN(const char* PersNo, const char* FormType, const char* Sex, const char* BirthDate,
                                     const char* Citizenship, const char* Series) {
    return fieldCheck([&] {
        checkPersonalNumber(text(PersNo), text(FormType), text(Sex), text(BirthDate), text(Citizenship),
                            text(Series), libraryNumberMode());
    });
}

NORTAK_API const char* CheckA_17_IND(const char* Index, const char* FormType, const char* PersNo) {
    return fieldCheck([&] { checkPostalIndex(text(Index), text(FormType), text(PersNo)); });
}

NORTAK_API const char* CheckA_18_ADDR(const char* Address, const char* FormType, const char* PersNo) {
    return fieldCheck([&] { checkAddress(text(Address), text(FormType), text(PersNo)); });
}

// Like the personal-number check, the insurance number rule also receives sex and birth date, plus
// the library's number mode.
NORTAK_API const char* CheckA_22_SNom(const char* InsNo, const char* FormType, const char* Sex, const char* BirthDate,
                                      const char* PersNo) {
    return fieldCheck([&] {
        checkInsuranceNumberField(text(InsNo), text(FormType), text(Sex), text(BirthDate), text(PersNo),
                                  libraryNumberMode());
    });
}

// Earlier name parts use the same low-byte selection of Which, but take no MinTwo flag.
NORTAK_API const char* CheckA_23_FIO(const char* NamePart, const char* FormType, int Which) {
    return fieldCheck([&] { checkEarlierName(text(NamePart), text(FormType), namePart(Which)); });
}

// Only the birth date and the fill date go to this rule; neither PersNo nor the number mode is
// passed.
NORTAK_API const char* CheckA_26_DR(const char* BirthDate, const char* FormType, const char* FillDate) {
    return fieldCheck([&] { checkEarlierBirthDate(text(BirthDate), text(FormType), text(FillDate)); });
}
