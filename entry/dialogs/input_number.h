// A modal dialog that asks for one whole number.
#pragma once

#include <QString>

class QWidget;

namespace ambrel::dialogs {

// Opens showing 0, as the entry is not preset; the spin box keeps the entry
// between the lower of 0 and min and max and steps by increment. OK gives the
// number shown (a text that is no number gives min), anything else
// cancelValue. The caller judges the number.
int inputNumber(QWidget* parent, const QString& caption, const QString& prompt, int cancelValue, int min, int max,
                int increment);

}  // namespace ambrel::dialogs
