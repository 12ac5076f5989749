// Structured row conditions: filters, locate and lookup. Conditions are
// built in code from typed values, never parsed from text a user typed; all
// conditions of a filter must hold.
#pragma once

#include <string>
#include <vector>

#include "value.h"

namespace ambrel::dataset {

enum class Op {
    Equal,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    StartsWith,  // text columns: the value begins with the operand
    IsNull,
    NotNull,
};

struct Condition {
    std::string column;
    Op op = Op::Equal;
    Value operand;                 // of the column's kind; unused by IsNull/NotNull
    bool caseInsensitive = false;  // text columns only
};

struct Filter {
    std::vector<Condition> conditions;

    bool empty() const { return conditions.empty(); }
    Filter& where(std::string column, Op op, Value operand = {}, bool caseInsensitive = false) {
        conditions.push_back({std::move(column), op, std::move(operand), caseInsensitive});
        return *this;
    }
};

inline Filter whereEqual(std::string column, Value operand) {
    return Filter().where(std::move(column), Op::Equal, std::move(operand));
}

}  // namespace ambrel::dataset
