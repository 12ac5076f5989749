/*
 * Nortak: the validation library of the personified-accounting suite.
 *
 * Calling rules shared by every export:
 * - Text arguments are NUL-terminated Windows-1251 strings; a null pointer
 *   reads as the empty text, and the empty text means "not filled". Values
 *   are tested exactly as given: nothing is trimmed or upper-cased.
 * - Numbers are 32-bit signed integers; flags are 32-bit values of which the
 *   low byte counts (0 false, 1 true).
 * - Field checks return the ErrorList of the call: 4-character codes without
 *   separators ("1038" error 38, "0039" warning 39), the empty text when
 *   nothing was found; never a null pointer.
 * - Returned texts belong to the library and stay valid until the next call
 *   of the same kind; copy them at once and never free them.
 * - The library keeps process-wide state and takes no locks: call it from
 *   one thread, one whole-file check at a time, no field check during it.
 * - No exception leaves the library. Where a call cannot do its work it
 *   returns the failure value documented beside it.
 */
#ifndef NORTAK_H
#define NORTAK_H

#ifdef __cplusplus
#define NORTAK_API extern "C" __attribute__((visibility("default")))
#else
#define NORTAK_API extern __attribute__((visibility("default")))
#endif

/* ---- Error-list protocol --------------------------------------------- */

/* The code at Position (counted from 1) of List: 1000 + n for error n, n for
 * warning n. -1 past the end of the list, for a Position below 1 and for a
 * group that is not four decimal digits. */
NORTAK_API int GetErrNo(const char* List, int Position);

/* "Ошибка:" (Code >= 1000) or "Предупреждение:" followed by the message of
 * number Code (less 1000), its placeholders filled. A number outside the
 * catalogue (0..138), -1 included, gives the empty text. */
NORTAK_API const char* GetErrorStr(int Code);

/* ---- Mode and number coding ------------------------------------------ */

/* NotLN 1 switches the no-personal-number mode on, 0 off; returns the new
 * "with personal numbers" flag (0 after SetModeNotLN(1), 1 after (0)). */
NORTAK_API int SetModeNotLN(int NotLN);

/* The coded form of a number; a character outside the number alphabet
 * becomes "-". Empty text on failure. */
NORTAK_API const char* CodeLn(const char* Number);

/* The plain form of a coded number; a character outside the code alphabet
 * becomes "-". Empty text on failure. */
NORTAK_API const char* DecodeLn(const char* Number);

/* ---- Shared and payer fields ----------------------------------------- */

NORTAK_API const char* Check_00_RegNom(const char* RegNo, const char* PackRegNo);
NORTAK_API const char* Check_00_Tel(const char* Phone);
NORTAK_API const char* Check_00_DDOC(const char* FillDate);
NORTAK_API const char* Check_00_KVRT(const char* Quarters, const char* FormType, const char* FillDate);
NORTAK_API const char* Check_00_YEAR(const char* Year, const char* FillDate);
NORTAK_API const char* CheckP_01_UNN(const char* Unn);
NORTAK_API const char* CheckP_03_N(const char* Name);

/* ---- ПУ-1 fields (Which: 1 surname, 2 name, 3 patronymic) -------------- */

NORTAK_API const char* CheckA_01_TYP(const char* FormType);
NORTAK_API const char* CheckA_02_FIO(const char* NamePart, const char* FormType, int Which, int MinTwo);
NORTAK_API const char* CheckA_05_POL(const char* Sex, const char* FormType, const char* PersNo);
NORTAK_API const char* CheckA_06_GR(const char* Citizenship, const char* FormType, const char* PersNo);
NORTAK_API const char* CheckA_07_DR(const char* BirthDate, const char* FormType, const char* FillDate,
                                    const char* PersNo);
NORTAK_API const char* CheckA_08_GOR(const char* Town, const char* FormType, const char* PersNo);
NORTAK_API const char* CheckA_09_RAY(const char* District);
NORTAK_API const char* CheckA_10_OBL(const char* Region);
NORTAK_API const char* CheckA_11_STRN(const char* Country, const char* FormType, const char* Citizenship,
                                      const char* PersNo);
NORTAK_API const char* CheckA_12_PSER(const char* Series, const char* FormType, const char* Citizenship,
                                      const char* PassNo, const char* PersNo);
NORTAK_API const char* CheckA_13_PNOM(const char* PassNo, const char* FormType, const char* Citizenship,
                                      const char* PersNo);
NORTAK_API const char* CheckA_14_PDV(const char* IssueDate, const char* FormType, const char* BirthDate,
                                     const char* FillDate, const char* PersNo);
NORTAK_API const char* CheckA_15_PKV(const char* Issuer, const char* FormType, const char* PersNo);
NORTAK_API const char* CheckA_16_PLN(const char* PersNo, const char* FormType, const char* Sex,
                                     const char* BirthDate, const char* Citizenship, const char* Series);
NORTAK_API const char* CheckA_17_IND(const char* Index, const char* FormType, const char* PersNo);
NORTAK_API const char* CheckA_18_ADDR(const char* Address, const char* FormType, const char* PersNo);
NORTAK_API const char* CheckA_22_SNom(const char* InsNo, const char* FormType, const char* Sex,
                                      const char* BirthDate, const char* PersNo);
NORTAK_API const char* CheckA_23_FIO(const char* NamePart, const char* FormType, int Which);
NORTAK_API const char* CheckA_26_DR(const char* BirthDate, const char* FormType, const char* FillDate);

/* ---- ПУ-2 header and ДВИЖ rows ----------------------------------------- */

NORTAK_API const char* CheckC_01_TYP(const char* FormType);
NORTAK_API const char* CheckC_02_DNP(const char* Start, const char* End, const char* FillDate,
                                     const char* PackStart);
NORTAK_API const char* CheckC_03_DKP(const char* End, const char* Start, const char* PackEnd);
NORTAK_API const char* CheckC_04_KOL(const char* Count, const char* FormType, int Actual);
NORTAK_API const char* CheckD_01_FIO(const char* NamePart, int Which);
NORTAK_API const char* CheckD_04_SN(const char* InsNo, int IsReg);
NORTAK_API const char* CheckD_05_DPR(const char* HireDate, const char* DocType, const char* DismissDate,
                                     const char* HireCode, const char* PeriodStart, const char* PeriodEnd);
NORTAK_API const char* CheckD_06_KODP(const char* HireCode, const char* DocType, const char* HireDate);
NORTAK_API const char* CheckD_07_DUV(const char* DismissDate, const char* DocType, const char* PeriodStart,
                                     const char* PeriodEnd);
NORTAK_API const char* CheckD_08_KODU(const char* DismissCode, const char* DocType, const char* HireCode,
                                      const char* DismissDate);
NORTAK_API const char* CheckD_09_PRU(const char* Reason, const char* DocType);

/* ---- ПУ-3 header, НЧСЛ and СТАЖ rows ----------------------------------- */

NORTAK_API const char* CheckI_01_TYP(const char* FormType);
NORTAK_API const char* CheckI_07_KZL(const char* Category, const char* DocType);
NORTAK_API const char* CheckI_08_NoD(const char* ContractNo, const char* Category);
NORTAK_API const char* CheckI_09_DD(const char* ContractDate, const char* Category);
NORTAK_API const char* CheckI_10_DNP(const char* Start, const char* PackStart);
NORTAK_API const char* CheckI_11_DKP(const char* End, const char* PackEnd);
/* Computed: the sum over the document's rows; negative when not known. */
NORTAK_API const char* CheckI_12_VYP(const char* Total, int Computed);
NORTAK_API const char* CheckI_13_POS(const char* Total, int Computed);
NORTAK_API const char* CheckI_14_SVZ(const char* Total, int Computed);
NORTAK_API const char* CheckI_15_KN(const char* Count, int Computed);
NORTAK_API const char* CheckI_16_KS(const char* Count, int Computed);
NORTAK_API const char* CheckN_01_M(const char* Month, const char* Pay, const char* Benefit,
                                   const char* ContractDate, const char* Year, int CheckDup);
NORTAK_API const char* CheckN_02_VP(const char* Pay, const char* Benefit, const char* Contrib,
                                    const char* DocType);
NORTAK_API const char* CheckN_03_BL(const char* Benefit);
NORTAK_API const char* CheckN_04_VZ(const char* Contrib, const char* Pay);
NORTAK_API const char* CheckS_01_DNP(const char* Start, const char* Activity, const char* End,
                                     const char* PeriodStart, const char* PeriodEnd);
NORTAK_API const char* CheckS_02_DKP(const char* End, const char* Activity, const char* PeriodStart,
                                     const char* PeriodEnd);
NORTAK_API const char* CheckS_03_OKPD(const char* ProfCode, const char* Activity);
NORTAK_API const char* CheckS_04_VD(const char* Activity, const char* DocType, const char* Category);
NORTAK_API const char* CheckS_05_PKZ(const char* Figure, const char* Activity);
NORTAK_API const char* CheckS_06_RN(const char* Week, const char* Activity, const char* ProfCode);

/* ---- Whole-file services ----------------------------------------------- */

/* Checks an electronic document file and writes "errors.txt" and
 * "errorskv.txt" (Windows-1251, CR LF) into Folder, which may be given with
 * or without its final "/" or "\". FileName and Folder are Windows-1251
 * texts like every other; the library opens them under their UTF-8 names.
 * Returns errors + warnings / 100000 (3 errors and 12 warnings: 3.00012);
 * recover the warnings as the fraction times 100000, rounded. At most 99999
 * warnings are counted in the fraction.
 * -1.0: the file cannot be opened;
 * -2.0: its first line shows neither code page (Windows-1251 "ЗГЛВ" or
 *       CP866 "ЗГЛВ="), an empty file included;
 * -3.0: a "data.tmp" left in Folder cannot be deleted;
 * -4.0: the check could not finish: no Folder given, a report file or the
 *       temporary copy cannot be written, or a sum or row count of the file
 *       leaves its range. Report files may be incomplete; the library is left
 *       as after any other check. errno then holds the system's error number
 *       of the file in Folder that could not be created or written, 0 when
 *       the check failed for another reason.
 * In the cases -1.0 to -3.0 no report file is written. */
NORTAK_API double CHECKFILE(const char* FileName, const char* Folder);

/* The file's 8-character control number (upper-case hexadecimal); the empty
 * text when the file cannot be opened or read. */
NORTAK_API const char* CONTROLNUMBER(const char* FileName);

#endif
