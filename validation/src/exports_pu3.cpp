// Field checks of the individual information (ПУ-3), its accrual rows and
// its periods of service.
#include "accrual_checks.h"
#include "export_shell.h"
#include "individual_checks.h"
#include "service_checks.h"

using namespace nortak;

NORTAK_API const char* CheckI_01_TYP(const char* FormType) {
    return fieldCheck([&] { checkIndividualFormType(text(FormType)); });
}

NORTAK_API const char* CheckI_07_KZL(const char* Category, const char* DocType) {
    // The category rule also receives activityFlags() from the library, not from the caller.
    return fieldCheck([&] { checkCategory(text(Category), text(DocType), activityFlags()); });
}

// The contract number and contract date rules both take the category alongside their field.
NORTAK_API const char* CheckI_08_NoD(const char* ContractNo, const char* Category) {
    return fieldCheck([&] { checkContractNumber(text(ContractNo), text(Category)); });
}

NORTAK_API const char* CheckI_09_DD(const char* ContractDate, const char* Category) {
    return fieldCheck([&] { checkContractDate(text(ContractDate), text(Category)); });
}

// The start and end of the individual period take the format version from the library state, just
// as the ПУ-2 header dates do.
NORTAK_API const char* CheckI_10_DNP(const char* Start, const char* PackStart) {
    return fieldCheck([&] { checkIndividualPeriodStart(text(Start), text(PackStart), state().formatVersion); });
}

NORTAK_API const char* CheckI_11_DKP(const char* End, const char* PackEnd) {
    return fieldCheck([&] { checkIndividualPeriodEnd(text(End), text(PackEnd), state().formatVersion); });
}

// The three total exports share checkAccrualTotal and differ only in the last number they pass.
// Computed comes straight from the caller.
NORTAK_API const char* CheckI_12_VYP(const char* Total, int Computed) {
    return fieldCheck([&] { checkAccrualTotal(text(Total), Computed, 81); });
}

NORTAK_API const char* CheckI_13_POS(const char* Total, int Computed) {
    return fieldCheck([&] { checkAccrualTotal(text(Total), Computed, 82); });
}

NORTAK_API const char* CheckI_14_SVZ(const char* Total, int Computed) {
    return fieldCheck([&] { checkAccrualTotal(text(Total), Computed, 83); });
}

// Row counts go through checkRowTotal in the same way, told apart by the numbers 84 and 85.
NORTAK_API const char* CheckI_15_KN(const char* Count, int Computed) {
    return fieldCheck([&] { checkRowTotal(text(Count), Computed, 84); });
}

NORTAK_API const char* CheckI_16_KS(const char* Count, int Computed) {
    return fieldCheck([&] { checkRowTotal(text(Count), Computed, 85); });
}

// Pay and Benefit belong to the row's calling shape; the month rule does not
// use them.
NORTAK_API const char* CheckN_01_M(const char* Month, const char*, const char*, const char* ContractDate,
                                   const char* Year, int CheckDup) {
    // CheckDup counts only by its low byte, and the year arrives as text from the caller.
    return fieldCheck([&] { checkAccrualMonth(text(Month), text(ContractDate), text(Year), flag(CheckDup)); });
}

NORTAK_API const char* CheckN_02_VP(const char* Pay, const char* Benefit, const char* Contrib, const char* DocType) {
    // Pay, benefit and contribution are checked together with the document type in a single call.
    return fieldCheck([&] { checkPayments(text(Pay), text(Benefit), text(Contrib), text(DocType)); });
}

NORTAK_API const char* CheckN_03_BL(const char* Benefit) {
    return fieldCheck([&] { checkBenefits(text(Benefit)); });
}

NORTAK_API const char* CheckN_04_VZ(const char* Contrib, const char* Pay) {
    // Contributions are checked against pay, with the arguments in that order.
    return fieldCheck([&] { checkContributions(text(Contrib), text(Pay)); });
}

NORTAK_API const char* CheckS_01_DNP(const char* Start, const char* Activity, const char* End,
                                     const char* PeriodStart, const char* PeriodEnd) {
    // Service periods are judged against a reporting period built on each call from the two period
    // texts and the library's format version.
    return fieldCheck([&] {
        checkServiceStart(text(Start), text(Activity), text(End),
                          reportingPeriod(text(PeriodStart), text(PeriodEnd), state().formatVersion));
    });
}

NORTAK_API const char* CheckS_02_DKP(const char* End, const char* Activity, const char* PeriodStart,
                                     const char* PeriodEnd) {
    return fieldCheck([&] {
        checkServiceEnd(text(End), text(Activity),
                        reportingPeriod(text(PeriodStart), text(PeriodEnd), state().formatVersion));
    });
}

// Every service-row rule here except checkActivity takes the activity as its second argument.
NORTAK_API const char* CheckS_03_OKPD(const char* ProfCode, const char* Activity) {
    return fieldCheck([&] { checkProfessionCode(text(ProfCode), text(Activity)); });
}

// The activity rule itself also receives the document type and the category.
NORTAK_API const char* CheckS_04_VD(const char* Activity, const char* DocType, const char* Category) {
    return fieldCheck([&] { checkActivity(text(Activity), text(DocType), text(Category)); });
}

NORTAK_API const char* CheckS_05_PKZ(const char* Figure, const char* Activity) {
    return fieldCheck([&] { checkAdditionalFigure(text(Figure), text(Activity)); });
}

// The working week rule also receives the row's profession code.
NORTAK_API const char* CheckS_06_RN(const char* Week, const char* Activity, const char* ProfCode) {
    return fieldCheck([&] { checkWorkingWeek(text(Week), text(Activity), text(ProfCode)); });
}
