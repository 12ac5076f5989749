// Documents that pass every check of the library and of the program: filled
// in today and reporting on the year before, since the library judges dates
// against the real clock. Each is a list of column values for the tables.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/cp1251.h"
#include "dataset/value.h"

namespace pack_test {

using Values = std::vector<std::pair<const char*, ambrel::dataset::Value>>;

class CleanDocuments {
public:
    using Value = ambrel::dataset::Value;

    CleanDocuments() : today_(ambrel::dataset::today()), year_(ambrel::dataset::civil(today_).year - 1) {}

    int reportYear() const { return year_; }
    Value day(int month, int d) const { return Value::date(*ambrel::dataset::makeDate(year_, month, d)); }

    Values payer() const {
        return {{"NKODUNN", Value::text("100000007")}, {"NKPL", Value::text("123456789")},
                {"CNPL", text("ООО РОМАШКА")},          {"TELOK", Value::text("2001122")}};
    }

    // A citizen with a passport of the new kind: no series, a personal
    // number. A change or restoration carries the number as the insurance
    // number and the name the person had.
    Values pu1(const char* type, std::string_view surname, const char* personalNumber) const {
        Values v = {{"CTIPF", text(type)},
                    {"CFZL", text(surname)},
                    {"CIZL", text("ИВАН")},
                    {"COZL", text("ИВАНОВИЧ")},
                    {"CPZL", text("М")},
                    {"CGRZL", Value::text("1")},
                    {"DRZL", Value::date(*ambrel::dataset::makeDate(1980, 1, 1))},
                    {"CMRPUN", text("МИНСК")},
                    {"CMRSTRAN", text("БЕЛАРУСЬ")},
                    {"NPASNOM", text("МР1234567")},
                    {"DPASDVYD", Value::date(*ambrel::dataset::makeDate(2000, 1, 1))},
                    {"CPASNVYD", text("РУВД")},
                    {"CPASLNOM", Value::text(personalNumber)},
                    {"NPINDEX", Value::text("220000")},
                    {"CPADRES", text("УЛ.ЛЕНИНА 1")},
                    {"CRTEL", Value::text("2222222")},
                    {"CDTEL", Value::text("3333333")},
                    {"DDOC", Value::date(today_)}};
        if (std::string_view(type) != "Р")
            v.insert(v.end(), {{"CSSSNZL", Value::text(personalNumber)},
                               {"CSSSFZL", text(std::string(surname) + "А")},
                               {"CSSSIZL", text("ИВАН")},
                               {"CSSSOZL", text("ИВАНОВИЧ")},
                               {"DSSSRZL", Value::date(*ambrel::dataset::makeDate(1980, 1, 1))}});
        return v;
    }

    Values pu2(const char* type) const {
        return {{"CTIPF", text(type)},        {"CTELNAN", Value::text("2001122")}, {"DDOC", Value::date(today_)},
                {"PERIOD", Value::text("4")}, {"GOD", Value::text(std::to_string(year_))}};
    }

    Values movement(std::string_view surname, const char* number) const {
        return {{"CFZL", text(surname)},       {"CIZL", text("ПЕТР")}, {"COZL", text("ПЕТРОВИЧ")},
                {"CNZL", Value::text(number)}, {"DPRI", day(11, 1)},   {"NKVDP", Value::text("01")}};
    }

    Values pu3(const char* type, std::string_view surname, const char* number) const {
        return {{"CTIPF", text(type)},         {"CNZL", Value::text(number)},        {"CFZL", text(surname)},
                {"CIZL", text("СИДОР")},       {"COZL", text("СИДОРОВИЧ")},          {"CKKZL", Value::text("01")},
                {"DDOC", Value::date(today_)}, {"PERIOD", Value::text("1234")},      {"GOD", Value::text(std::to_string(year_))}};
    }

    Values service(int fromMonth, int toMonth, int toDay) const {
        return {{"DNPRAB", day(fromMonth, 1)}, {"DNKRAB", day(toMonth, toDay)}, {"KVD", text("ТРУДУВ")}};
    }

    static Value text(std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); }

private:
    ambrel::dataset::Date today_;
    int year_;
};

}  // namespace pack_test
