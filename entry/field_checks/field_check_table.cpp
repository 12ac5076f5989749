/*
 * Maps a form and a logical field index to one check from nortak.h through a table whose entries
 * hold the form, the index, the check's name and a lambda. Each lambda gets the record's buffer v
 * and, for row tables, the header's buffer h, and passes the field's own value first, then the
 * other fields its check reads. fieldCheck walks the table and returns the entry matching both
 * form and index, or null, so a field without an entry has no check of its own.
 */
#include "field_check_table.h"

#include <string>

#include "codec/cp1251.h"
#include "nortak.h"
#include "tables/table_set.h"

namespace ambrel::field_checks {
namespace {

using namespace codec::literals;
using checks::CheckBuffer;
using tables::kDvig;
using tables::kPU1;
using tables::kPU2;
using tables::kPU3;
using tables::kStaj;
using tables::kVznosy;

// Stands for a personal number that is given: the rules that demand a
// field only of a person without one stay silent while a field is left, and
// speak in the document check.
constexpr const char* kNumberGiven = "1";
// Document types passed where a form has none of its own to pass.
const std::string kRegistration{"Р"_w};
const std::string kIndividual{"И"_w};

// Both return pointers into the namespace-level strings, which live until the program ends, so the
// pointers stay valid for every call.
const char* registration() { return kRegistration.c_str(); }
const char* individual() { return kIndividual.c_str(); }

// Indexes without a check are absent, for example ПУ-2 fields 1 and 2 and ПУ-3 fields 8 and 9, and
// a lookup of them gives null. Field 0 of a form holds the document type that later checks are
// given as v.arg(0) or h.arg(0); CheckD_04_SN compares h[0] with kRegistration byte for byte, so 1
// goes only to a registration header.
const FieldCheck kChecks[] = {
    // ПУ-1 questionnaire.
    {kPU1, 0, "CheckA_01_TYP", [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_01_TYP(v.arg(0)); }},
    {kPU1, 1, "CheckA_02_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_02_FIO(v.arg(1), v.arg(0), 1, 1); }},
    {kPU1, 2, "CheckA_02_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_02_FIO(v.arg(2), v.arg(0), 2, 1); }},
    {kPU1, 3, "CheckA_02_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_02_FIO(v.arg(3), v.arg(0), 3, 1); }},
    {kPU1, 4, "CheckA_05_POL",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_05_POL(v.arg(4), v.arg(0), kNumberGiven); }},
    {kPU1, 5, "CheckA_06_GR",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_06_GR(v.arg(5), v.arg(0), kNumberGiven); }},
    {kPU1, 6, "CheckA_07_DR",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_07_DR(v.arg(6), v.arg(0), v.arg(20), kNumberGiven); }},
    {kPU1, 7, "CheckA_08_GOR",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_08_GOR(v.arg(7), v.arg(0), kNumberGiven); }},
    {kPU1, 8, "CheckA_09_RAY", [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_09_RAY(v.arg(8)); }},
    {kPU1, 9, "CheckA_10_OBL", [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_10_OBL(v.arg(9)); }},
    {kPU1, 10, "CheckA_11_STRN",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_11_STRN(v.arg(10), v.arg(0), v.arg(5), v.arg(15)); }},
    {kPU1, 11, "CheckA_12_PSER",
     [](const CheckBuffer& v, const CheckBuffer&) {
         // Field 11 reads fields 0, 5 and 12 and, like fields 4 to 7, 13 and 14, takes
         // kNumberGiven, so its demand on a person without a number waits for the document check.
         return CheckA_12_PSER(v.arg(11), v.arg(0), v.arg(5), v.arg(12), kNumberGiven);
     }},
    {kPU1, 12, "CheckA_13_PNOM",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_13_PNOM(v.arg(12), v.arg(0), v.arg(5), v.arg(15)); }},
    {kPU1, 13, "CheckA_14_PDV",
     [](const CheckBuffer& v, const CheckBuffer&) {
         // Field 13 reads field 20, the field Check_00_DDOC checks, as do the checks of fields 6
         // and 25.
         return CheckA_14_PDV(v.arg(13), v.arg(0), v.arg(6), v.arg(20), kNumberGiven);
     }},
    {kPU1, 14, "CheckA_15_PKV",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_15_PKV(v.arg(14), v.arg(0), kNumberGiven); }},
    {kPU1, 15, "CheckA_16_PLN",
     [](const CheckBuffer& v, const CheckBuffer&) {
         // Field 15 is read by the checks of fields 10, 12, 16, 17 and 21, and its own check reads
         // fields 0, 4, 6, 5 and 11 in the order the function takes them, not by index.
         return CheckA_16_PLN(v.arg(15), v.arg(0), v.arg(4), v.arg(6), v.arg(5), v.arg(11));
     }},
    {kPU1, 16, "CheckA_17_IND",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_17_IND(v.arg(16), v.arg(0), v.arg(15)); }},
    {kPU1, 17, "CheckA_18_ADDR",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_18_ADDR(v.arg(17), v.arg(0), v.arg(15)); }},
    {kPU1, 18, "Check_00_Tel", [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_Tel(v.arg(18)); }},
    {kPU1, 19, "Check_00_Tel", [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_Tel(v.arg(19)); }},
    {kPU1, 20, "Check_00_DDOC", [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_DDOC(v.arg(20)); }},
    {kPU1, 21, "CheckA_22_SNom",
     [](const CheckBuffer& v, const CheckBuffer&) {
         // Field 21 reads field 25, whose own check reads field 20.
         return CheckA_22_SNom(v.arg(21), v.arg(0), v.arg(4), v.arg(25), v.arg(15));
     }},
    {kPU1, 22, "CheckA_23_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_23_FIO(v.arg(22), v.arg(0), 1); }},
    {kPU1, 23, "CheckA_23_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_23_FIO(v.arg(23), v.arg(0), 2); }},
    {kPU1, 24, "CheckA_23_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_23_FIO(v.arg(24), v.arg(0), 3); }},
    {kPU1, 25, "CheckA_26_DR",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_26_DR(v.arg(25), v.arg(0), v.arg(20)); }},

    // ПУ-2 header.
    {kPU2, 0, "CheckC_01_TYP", [](const CheckBuffer& v, const CheckBuffer&) { return CheckC_01_TYP(v.arg(0)); }},
    {kPU2, 3, "Check_00_Tel", [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_Tel(v.arg(3)); }},
    {kPU2, 4, "Check_00_DDOC", [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_DDOC(v.arg(4)); }},
    {kPU2, 5, "Check_00_KVRT",
     [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_KVRT(v.arg(5), v.arg(0), v.arg(4)); }},
    {kPU2, 6, "Check_00_YEAR",
     [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_YEAR(v.arg(6), v.arg(4)); }},

    // ПУ-3 header: the names are checked as a registration's and the
    // insurance number and quarters as individual information's, whatever
    // the document's own type.
    {kPU3, 0, "CheckI_01_TYP", [](const CheckBuffer& v, const CheckBuffer&) { return CheckI_01_TYP(v.arg(0)); }},
    {kPU3, 1, "CheckA_22_SNom",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_22_SNom(v.arg(1), individual(), "", "", ""); }},
    {kPU3, 2, "CheckD_01_FIO", [](const CheckBuffer& v, const CheckBuffer&) { return CheckD_01_FIO(v.arg(2), 1); }},
    {kPU3, 3, "CheckA_02_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_02_FIO(v.arg(3), registration(), 2, 0); }},
    {kPU3, 4, "CheckA_02_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_02_FIO(v.arg(4), registration(), 3, 0); }},
    {kPU3, 5, "CheckI_07_KZL",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckI_07_KZL(v.arg(5), v.arg(0)); }},
    {kPU3, 6, "CheckI_08_NoD",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckI_08_NoD(v.arg(6), v.arg(5)); }},
    {kPU3, 7, "CheckI_09_DD", [](const CheckBuffer& v, const CheckBuffer&) { return CheckI_09_DD(v.arg(7), v.arg(5)); }},
    {kPU3, 10, "Check_00_DDOC", [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_DDOC(v.arg(10)); }},
    {kPU3, 11, "Check_00_KVRT",
     [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_KVRT(v.arg(11), individual(), v.arg(10)); }},
    {kPU3, 12, "Check_00_YEAR",
     [](const CheckBuffer& v, const CheckBuffer&) { return Check_00_YEAR(v.arg(12), v.arg(10)); }},

    // Movement rows of a ПУ-2 (header: the ПУ-2).
    {kDvig, 0, "CheckD_01_FIO", [](const CheckBuffer& v, const CheckBuffer&) { return CheckD_01_FIO(v.arg(0), 1); }},
    {kDvig, 1, "CheckA_02_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_02_FIO(v.arg(1), registration(), 2, 0); }},
    {kDvig, 2, "CheckA_02_FIO",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckA_02_FIO(v.arg(2), registration(), 3, 0); }},
    {kDvig, 3, "CheckD_04_SN",
     [](const CheckBuffer& v, const CheckBuffer& h) { return CheckD_04_SN(v.arg(3), h[0] == kRegistration ? 1 : 0); }},
    {kDvig, 4, "CheckD_05_DPR",
     [](const CheckBuffer& v, const CheckBuffer& h) {
         // The arguments mix the row and the header: the row's fields 6 and 5, then the header's
         // fields 5 and 6, the ones Check_00_KVRT and Check_00_YEAR check in the ПУ-2; exchanging
         // v and h would test against the wrong record.
         return CheckD_05_DPR(v.arg(4), h.arg(0), v.arg(6), v.arg(5), h.arg(5), h.arg(6));
     }},
    {kDvig, 5, "CheckD_06_KODP",
     [](const CheckBuffer& v, const CheckBuffer& h) { return CheckD_06_KODP(v.arg(5), h.arg(0), v.arg(4)); }},
    {kDvig, 6, "CheckD_07_DUV",
     [](const CheckBuffer& v, const CheckBuffer& h) { return CheckD_07_DUV(v.arg(6), h.arg(0), h.arg(5), h.arg(6)); }},
    {kDvig, 8, "CheckD_09_PRU",
     [](const CheckBuffer& v, const CheckBuffer& h) { return CheckD_09_PRU(v.arg(8), h.arg(0)); }},

    // Service-period rows of a ПУ-3 (header: the ПУ-3).
    {kStaj, 0, "CheckS_01_DNP",
     [](const CheckBuffer& v, const CheckBuffer& h) {
         // The service rows read the ПУ-3 header's fields 11 and 12, the ones Check_00_KVRT and
         // Check_00_YEAR check there, and CheckS_04_VD reads header field 5, which CheckI_07_KZL
         // checks.
         return CheckS_01_DNP(v.arg(0), v.arg(3), v.arg(1), h.arg(11), h.arg(12));
     }},
    {kStaj, 1, "CheckS_02_DKP",
     [](const CheckBuffer& v, const CheckBuffer& h) { return CheckS_02_DKP(v.arg(1), v.arg(3), h.arg(11), h.arg(12)); }},
    {kStaj, 2, "CheckS_03_OKPD",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckS_03_OKPD(v.arg(2), v.arg(3)); }},
    {kStaj, 3, "CheckS_04_VD",
     [](const CheckBuffer& v, const CheckBuffer& h) { return CheckS_04_VD(v.arg(3), h.arg(0), h.arg(5)); }},
    {kStaj, 4, "CheckS_05_PKZ",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckS_05_PKZ(v.arg(4), v.arg(3)); }},
    {kStaj, 5, "CheckS_06_RN",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckS_06_RN(v.arg(5), v.arg(3), v.arg(2)); }},

    // Month rows of a ПУ-3 (header: the ПУ-3). The grid shows the month by
    // its name, which is no logical field, so the month's own check is
    // reached only where a caller names field 0.
    {kVznosy, 0, "CheckN_01_M",
     [](const CheckBuffer& v, const CheckBuffer& h) {
         // A month row's field 0 reads its own fields 1 and 2, the header's fields 7 and 12, and
         // is passed 0 as its last argument.
         return CheckN_01_M(v.arg(0), v.arg(1), v.arg(2), h.arg(7), h.arg(12), 0);
     }},
    {kVznosy, 1, "CheckN_02_VP",
     [](const CheckBuffer& v, const CheckBuffer& h) { return CheckN_02_VP(v.arg(1), v.arg(2), v.arg(3), h.arg(0)); }},
    {kVznosy, 2, "CheckN_03_BL", [](const CheckBuffer& v, const CheckBuffer&) { return CheckN_03_BL(v.arg(2)); }},
    {kVznosy, 3, "CheckN_04_VZ",
     [](const CheckBuffer& v, const CheckBuffer&) { return CheckN_04_VZ(v.arg(3), v.arg(1)); }},
};

}  // namespace

// Each pair of form and index appears once in the table, so the first match is the only one.
const FieldCheck* fieldCheck(int form, int k) {
    for (const FieldCheck& check : kChecks)
        if (check.form == form && check.k == k) return &check;
    // Null: the pair has no entry in the table.
    return nullptr;
}

}  // namespace ambrel::field_checks
