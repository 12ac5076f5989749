#include "field_marks.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace veskor::frames {

void applyMark(QWidget* control, Mark mark) {
    if (mark == Mark::Normal) {
        control->setPalette(QPalette());
        return;
    }
    QPalette palette = control->palette();
    const bool current = mark == Mark::Current;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, current ? kCurrentColour : kErrorColour);
        palette.setColor(group, QPalette::Text,
                         current ? kCurrentTextColour : QApplication::palette(control).color(group, QPalette::Text));
    }
    control->setPalette(palette);
}

}  // namespace veskor::frames
