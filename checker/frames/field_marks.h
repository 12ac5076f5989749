// The colours that mark a control or a grid cell holding a faulty field.
#pragma once

#include <QColor>

class QWidget;

namespace veskor::frames {

enum class Mark {
    Normal,   // the control's own colours
    Error,    // an error or warning of the check names this field
    Current,  // the field of the error chosen in the error list
};

inline const QColor kErrorColour{0xFF, 0xB0, 0xD9};  // light pink
inline const QColor kCurrentColour{0x80, 0x00, 0x00};  // maroon
inline const QColor kCurrentTextColour{Qt::white};

// Colours a control's field area and text for a mark; Normal gives it back
// the colours it inherits.
void applyMark(QWidget* control, Mark mark);

}  // namespace veskor::frames
