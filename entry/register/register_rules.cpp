#include "register_rules.h"

#include <utility>
#include <vector>

#include "codec/cp1251.h"
#include "data_module/table_scopes.h"
#include "tables/columns.h"

namespace ambrel::insured_register {

namespace col = tables::col;

using namespace codec::literals;
using dataset::Filter;
using dataset::Op;
using dataset::RowRef;
using dataset::Scope;
using dataset::Status;
using dataset::Table;
using dataset::Value;

namespace {

// Register columns with the values they are compared with or take.
using Values = std::vector<std::pair<tables::Column, Value>>;

// Each register column of the list equal to its value as the register
// stores it; an empty value asks for an empty column.
Status sameAs(const Table& persons, const Values& values, Filter& out) {
    for (const auto& [column, value] : values) {
        Value stored;
        if (Status s = persons.convert(persons.columnIndex(column), value, stored); !s.ok()) return s;
        if (stored.isNull()) out.where(column, Op::IsNull);
        else out.where(column, Op::Equal, stored);
    }
    return Status::done();
}

// Whether some row of the register, shown or not, has these values.
Status registered(const Table& persons, const Values& values, bool& found) {
    Filter which;
    Status s = sameAs(persons, values, which);
    found = s.ok() && persons.lookup(which, Scope::AllRows);
    return s;
}

// Sets the values into the row the register's cursor is on, or into a new
// one, and posts it.
Status write(Table& persons, bool add, const Values& values) {
    Status s = add ? persons.append() : persons.edit();
    for (const auto& [column, value] : values)
        if (s.ok()) s = persons.setValue(column, value);
    if (s.ok()) s = persons.post();
    if (!s.ok()) (void)persons.cancel();
    return s;
}

// Writes the values into the row with the key values, or into a new row
// when there is none. The register's filter hides rows without a number;
// it is off meanwhile, so that they are found too.
Status writeRow(Table& persons, const Values& key, bool addWhenMissing, const Values& values) {
    Filter which;
    if (Status s = sameAs(persons, key, which); !s.ok()) return s;
    const data_module::FiltersOff allRows({&persons});
    if (!allRows.status().ok()) return allRows.status();
    const dataset::Located at = persons.locate(which);
    if (!at.status.ok()) return at.status;
    if (!at.found && !addWhenMissing) return Status::done();
    return write(persons, !at.found, values);
}

Values person(const RowRef& row, tables::Column surname, tables::Column name, tables::Column patronymic) {
    return {{col::CFZL, row.value(surname)}, {col::CIZL, row.value(name)}, {col::COZL, row.value(patronymic)}};
}

}  // namespace

Status registerPerson(Table& persons, const RowRef& questionnaire) {
    Values values = person(questionnaire, col::CFZL, col::CIZL, col::COZL);
    values.emplace_back(col::CNZL, questionnaire.value(col::CPASLNOM));
    bool found = false;
    if (Status s = registered(persons, values, found); !s.ok() || found) return s;
    return write(persons, true, values);
}

Status changePerson(Table& persons, const RowRef& questionnaire) {
    Values before = person(questionnaire, col::CSSSFZL, col::CSSSIZL, col::CSSSOZL);
    before.emplace_back(col::CNZL, questionnaire.value(col::CSSSNZL));
    Values now;
    for (tables::Column column : {col::CFZL, col::CIZL, col::COZL})
        if (const Value v = questionnaire.value(column); !v.isNull()) now.emplace_back(column, v);
    if (const Value number = questionnaire.value(col::CPASLNOM); !number.isNull()) now.emplace_back(col::CNZL, number);
    return writeRow(persons, before, false, now);
}

Status recordMovement(Table& persons, const RowRef& movement) {
    bool found = false;
    if (Status s = registered(persons, {{col::CNZL, movement.value(col::CNZL)}}, found); !s.ok() || found) return s;
    Values values = person(movement, col::CFZL, col::CIZL, col::COZL);
    values.insert(values.begin(), {col::CNZL, movement.value(col::CNZL)});
    values.emplace_back(col::DPRI, movement.value(col::DPRI));
    values.emplace_back(col::DUVL, movement.value(col::DUVOL));
    return writeRow(persons, person(movement, col::CFZL, col::CIZL, col::COZL), true, values);
}

Status applyWrittenQuestionnaire(Table& persons, const RowRef& questionnaire) {
    const std::string type = questionnaire.text(col::CTIPF);
    if (type == "Р"_w) return registerPerson(persons, questionnaire);
    if (type == "И"_w) return changePerson(persons, questionnaire);
    return Status::done();
}

pack_writer::RegisterHooks writerHooks(Table& persons) {
    return {[&persons](const RowRef& questionnaire) { return applyWrittenQuestionnaire(persons, questionnaire); },
            [&persons](const RowRef& movement) { return recordMovement(persons, movement); }, &persons};
}

}  // namespace ambrel::insured_register
