// Clean documents for packs: those of the checks' tests, which the library
// finds clean on any day, each with a surname and a person of its own.
#pragma once

#include <string>
#include <string_view>

#include "checks_documents.h"

namespace pack_test::clean {

using checks_test::Fields;
using checks_test::text;

inline Fields payer() {
    return {{"NKODUNN", text("100000007")}, {"NKPL", text("123456789")}, {"CNPL", text("ООО РОМАШКА")},
            {"TELOK", text("2001122")}};
}

// A change or a restoration names the person as registered before: the
// number as the insurance number, the surname as it was.
inline Fields pu1(const char* type, std::string_view surname, int person) {
    const checks_test::Value number = checks_test::personalNumber(person);
    Fields changes = {{"CTIPF", text(type)}, {"CFZL", text(surname)}, {"CPASLNOM", number}};
    if (std::string_view(type) != "Р")
        changes.insert(changes.end(), {{"CSSSNZL", number},
                                       {"CSSSFZL", text(std::string(surname) + "А")},
                                       {"CSSSIZL", text("ИВАН")},
                                       {"CSSSOZL", text("ИВАНОВИЧ")},
                                       {"DSSSRZL", checks_test::Value::date(*ambrel::dataset::makeDate(1975, 4, 15))}});
    return checks_test::pu1(changes);
}

inline Fields pu2(const char* type) { return checks_test::pu2({{"CTIPF", text(type)}}); }

inline Fields movement(std::string_view surname, int person) {
    return checks_test::movement({{"CFZL", text(surname)}, {"CNZL", checks_test::personalNumber(person)}});
}

inline Fields pu3(const char* type, std::string_view surname, int person) {
    return checks_test::pu3({{"CTIPF", text(type)}, {"CFZL", text(surname)}, {"CNZL", checks_test::personalNumber(person)}});
}

// A period of service within the reporting year.
inline Fields service(int fromMonth, int toMonth, int toDay) {
    return checks_test::service(
        {{"DNPRAB", checks_test::dayOfLastYear(fromMonth, 1)}, {"DNKRAB", checks_test::dayOfLastYear(toMonth, toDay)}});
}

}  // namespace pack_test::clean
