// The colours of the fields and grid cells that hold a finding, as the
// document cards mark theirs: maroon with white text for the finding chosen
// in the error panel (and a selected grid cell), pink for the others.
#pragma once

#include <QColor>

namespace ambrel::app {

inline const QColor kCurrentMark(128, 0, 0);
inline const QColor kOtherMark(255, 176, 217);

}  // namespace ambrel::app
