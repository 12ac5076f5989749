// The controls of the three document cards as data: for each logical field
// number k of a form, the control that shows it, the column it is bound to,
// what kind of control it is and its help topic. The cards' forms hold the
// layout; these tables hold everything else the cards do with a field.
#pragma once

#include <span>

#include "tables/columns.h"

namespace ambrel::cards {

enum class ControlKind {
    TypeGroup,  // radio group; each character of `values` is the value of one button, in order
    Edit,       // typed letters are upper-cased unless asTyped
    List,       // drop-down list with the items of the form
    Date,       // button edit whose button opens the date picker
    Person,     // button edit whose button opens the register picker
    Period,     // combo box of the quarter list; typing allowed, as typed
};

struct CardField {
    int k;
    const char* control;  // object name of the control in the card's form
    tables::Column column;
    ControlKind kind;
    int help;                 // topic of the program's help file, 0 for none
    const char* values = "";  // TypeGroup: the stored values, UTF-8
    bool asTyped = false;
    int entryLimit = 0;       // characters that may be typed, 0: the column's width
};

std::span<const CardField> pu1Fields();
std::span<const CardField> pu2Fields();
std::span<const CardField> pu3Fields();

// The quarter list of both period combo boxes, in order; the field's input
// rule keeps the code before the first blank.
std::span<const char* const> quarterList();

}  // namespace ambrel::cards
