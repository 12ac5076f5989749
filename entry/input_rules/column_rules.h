// Binds the input rules to the columns of the program's tables, through the
// tables' set-text hooks: whatever the user types into a grid cell or a card
// field reaches its column through these rules.
#pragma once

#include <string_view>

#include "dataset/status.h"
#include "tables/table_set.h"
#include "type_lists.h"

namespace ambrel::input_rules {

// What the rules need of the program around them.
class RuleContext {
public:
    virtual ~RuleContext() = default;
    virtual int currentYear() const = 0;
    virtual bool noPersonalNumbers() const = 0;
    virtual TypePicks& typePicks() = 0;
    // The month rows of the current ПУ-3 shown for a period.
    virtual dataset::Status filterMonthsByPeriod(std::string_view period) = 0;
};

void bindColumnRules(tables::TableSet& tables, RuleContext& context);

}  // namespace ambrel::input_rules
