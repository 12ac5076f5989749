/*
 * Builds the set-text hooks of the entry tables. Each rule gets the table, the column index and
 * the typed text, turns the text into its stored form with the pure functions of field_rules, and
 * writes it with assignText or setValue. The rules hold the RuleContext and the TableSet by
 * reference, so both must outlive the tables that keep the rules. Dates borrow a blank year from
 * the master table, a payment amount also recomputes STVZNOS, and a type entry updates the
 * remembered pick of its form.
 */
#include "column_rules.h"

#include <initializer_list>
#include <string>

#include "field_rules.h"
#include "tables/columns.h"

namespace ambrel::input_rules {

namespace col = tables::col;
namespace {

using namespace dataset;
using tables::TableId;

// Sets one rule on each pair of a listed table and a listed column: two tables and four columns
// give eight bindings.
struct Binder {
    tables::TableSet& tables;

    void bind(std::initializer_list<TableId> ids, std::initializer_list<tables::Column> columns,
              const SetTextRule& rule) {
        for (TableId id : ids)
            for (tables::Column column : columns) tables.table(id).setSetTextRule(column, rule);
    }
};

// Dates of rows take a blank year from their document; the payer's hiring
// date belongs to no document.
BlankYear::Kind blankYearOf(const Table& table, int column, std::string& ownerYear) {
    const std::string& name = table.column(column).name;
    // Only DPRI, DUVOL, DNPRAB and DNKRAB look to a master table for their year; every other date
    // column treats a blank year as the current one.
    if (name != col::DPRI && name != col::DUVOL && name != col::DNPRAB && name != col::DNKRAB)
        return BlankYear::Kind::Current;
    const Table* owner = table.master();
    // Without a master table there is no document year to borrow, so a blank year is refused
    // rather than filled in.
    if (!owner) return BlankYear::Kind::Refused;
    // ownerYear is filled only in the Owner case, with the master's GOD text as stored; readDate
    // falls back to the current year when that text is blank.
    ownerYear = owner->text(col::GOD);
    return BlankYear::Kind::Owner;
}

Status storeAmount(tables::TableSet& tables, Table& months, int column, std::string_view typed) {
    // Text longer than ten characters is refused before any conversion, so the column keeps its
    // old value.
    if (!amountFits(typed)) return Status::refused();
    Value amount;
    if (Status s = months.convert(column, Value::text(typed), amount); !s.ok()) return s;
    const Value percent = tables.table(TableId::OSV).value(col::PERCENT);
    // Only VYPLAT with a real-valued rate goes on to the contribution; BOLNICH, STVZNOS, or a rate
    // that is not real just store the amount.
    if (months.column(column).name != col::VYPLAT || percent.kind() != Value::Kind::Real)
        return months.setValue(column, amount);

    // An empty amount counts as 0 and gives 0. Example: 10000 at 14.0 percent gives 1400.
    const auto due = contribution(amount.isNull() ? 0 : amount.asInteger(), percent.asReal());
    const int target = months.columnIndex(col::STVZNOS);
    Value stored;
    if (!due) return Status::failed("Страховые взносы слишком велики для поля «Страховых взносов».");
    if (Status s = months.convert(target, Value::integer(*due), stored); !s.ok()) return s;
    // Both conversions finish before either column is written, so every earlier failure leaves
    // both columns as they were; only a failing second setValue leaves the amount stored without
    // its contribution.
    if (Status s = months.setValue(column, amount); !s.ok()) return s;
    return months.setValue(target, stored);
}

}  // namespace

void bindColumnRules(tables::TableSet& tables, RuleContext& context) {
    Binder b{tables};

    // Converts the typed text to a Date, or clears the column when readDate finds nothing typed.
    const SetTextRule dateRule = [&context](Table& t, int column, std::string_view typed) {
        std::string ownerYear;
        const BlankYear::Kind kind = blankYearOf(t, column, ownerYear);
        std::optional<Date> date;
        // context.currentYear() is asked on each call, not once when binding.
        if (Status s = readDate(typed, {kind, ownerYear}, context.currentYear(), date); !s.ok()) return s;
        return t.setValue(column, date ? Value::date(*date) : Value());
    };
    b.bind({TableId::OPU1, TableId::APU1}, {col::DRZL, col::DPASDVYD, col::DDOC, col::DSSSRZL}, dateRule);
    b.bind({TableId::OPU2, TableId::APU2}, {col::DNPER, col::DKPER, col::DDOC}, dateRule);
    b.bind({TableId::ODvig, TableId::ADvig}, {col::DPRI, col::DUVOL}, dateRule);
    b.bind({TableId::OPU3, TableId::APU3}, {col::DDOG, col::DNPER, col::DKPER, col::DDOC}, dateRule);
    b.bind({TableId::OStaj, TableId::AStaj}, {col::DNPRAB, col::DNKRAB}, dateRule);
    b.bind({TableId::OSV}, {col::DPRI}, dateRule);

    // Year columns are completed to four digits from the current year, for example "7" becomes
    // "2007" in 2003.
    b.bind({TableId::OPU2, TableId::APU2, TableId::OPU3, TableId::APU3}, {col::GOD},
           [&context](Table& t, int column, std::string_view typed) {
               return t.assignText(column, completeYear(typed, context.currentYear()));
           });

    b.bind({TableId::OPU2, TableId::APU2}, {col::PERIOD},
           [](Table& t, int column, std::string_view typed) { return t.assignText(column, quartersCode(typed)); });
    // The period code is stored first, and the month rows are refiltered only when that store
    // succeeded.
    b.bind({TableId::OPU3, TableId::APU3}, {col::PERIOD}, [&context](Table& t, int column, std::string_view typed) {
        const std::string_view code = quartersCode(typed);
        if (Status s = t.assignText(column, code); !s.ok()) return s;
        return context.filterMonthsByPeriod(code);
    });

    // The mode is read from the context on every call, so switching it affects later entries
    // without binding again.
    const SetTextRule numberRule = [&context](Table& t, int column, std::string_view typed) {
        return t.assignText(column, numberText(typed, context.noPersonalNumbers()));
    };
    b.bind({TableId::OPU1, TableId::APU1}, {col::CPASLNOM, col::CSSSNZL}, numberRule);
    b.bind({TableId::ODvig, TableId::ADvig, TableId::OPU3, TableId::APU3}, {col::CNZL}, numberRule);

    b.bind({TableId::OPU1}, {col::CMROBL},
           [](Table& t, int column, std::string_view typed) { return t.assignText(column, regionText(typed)); });

    b.bind({TableId::OSV}, {col::NPACH},
           [](Table& t, int column, std::string_view typed) { return t.assignText(column, packNumberText(typed)); });

    // Captures the TableSet so that storeAmount can reach the OSV rate.
    const SetTextRule amountRule = [&tables](Table& t, int column, std::string_view typed) {
        return storeAmount(tables, t, column, typed);
    };
    // OVznosy binds three amount columns and AVznosy only VYPLAT; storeAmount itself limits the
    // contribution to VYPLAT.
    b.bind({TableId::OVznosy}, {col::VYPLAT, col::BOLNICH, col::STVZNOS}, amountRule);
    b.bind({TableId::AVznosy}, {col::VYPLAT}, amountRule);

    // Builds one rule per form: form is captured by value and context by reference.
    const auto typeRule = [&context](Form form) {
        return [&context, form](Table& t, int column, std::string_view typed) {
            int& pick = context.typePicks()[form];
            // The remembered pick changes before the text is stored, even if assignText then
            // fails; an empty or unmatched text keeps the previous pick.
            pick = typePickFor(form, typed, pick);
            return t.assignText(column, typed);
        };
    };
    b.bind({TableId::OPU1, TableId::APU1}, {col::CTIPF}, typeRule(Form::PU1));
    b.bind({TableId::OPU2, TableId::APU2}, {col::CTIPF}, typeRule(Form::PU2));
    b.bind({TableId::OPU3, TableId::APU3}, {col::CTIPF}, typeRule(Form::PU3));
}

}  // namespace ambrel::input_rules
