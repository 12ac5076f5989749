// The pictures of the window's commands: the desktop theme's icon, or the
// style's own when the theme has none, plainly faded while the command is
// unavailable.
#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace veskor {

QIcon actionIcon(const QWidget* widget, const char* themeName, QStyle::StandardPixmap fallback);

}  // namespace veskor
