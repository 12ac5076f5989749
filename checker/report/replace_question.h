// The question asked before a file the user has is written over, in the
// same words wherever the program saves one.
#pragma once

#include <QString>

class QWidget;

namespace veskor {

// Asks whether the existing file may be replaced; «Нет» is the default.
// True when the user answered «Да».
bool mayReplaceFile(QWidget* parent, const QString& fileName);

}  // namespace veskor
