/*
 * A modal calendar dialog that does its own keyboard handling. pickerKey maps a key event to an
 * action. eventFilter takes both the press and the release of those keys away from the dialog and
 * all its children, and handleKey acts on the release through setDate, which clamps to the
 * calendar's range. runBeside sizes the dialog, places it through pickerPosition next to a
 * ButtonEdit's button and runs it modally. pickDate wraps that and, when a date is chosen, writes
 * it into a table column and gives the focus back to the edit.
 */
#include "date_picker.h"

#include <algorithm>

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "button_edit.h"
#include "codec/cp1251_qt.h"
#include "dataset/table.h"

namespace ambrel::cards {
namespace {

// The actions the picker takes itself; None leaves the key to the calendar widget.
enum class PickerKey { None, Choose, Cancel, DayBack, DayOn, WeekBack, WeekOn, YearStart, YearEnd };

// Home and End without Ctrl give None, so they reach the calendar unchanged. Other modifiers are
// not looked at, so Shift+Left still counts as DayBack.
PickerKey pickerKey(const QKeyEvent& key) {
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return PickerKey::Choose;
        case Qt::Key_Escape: return PickerKey::Cancel;
        case Qt::Key_Left: return PickerKey::DayBack;
        case Qt::Key_Right: return PickerKey::DayOn;
        case Qt::Key_Up: return PickerKey::WeekBack;
        case Qt::Key_Down: return PickerKey::WeekOn;
        case Qt::Key_Home: return ctrl ? PickerKey::YearStart : PickerKey::None;
        case Qt::Key_End: return ctrl ? PickerKey::YearEnd : PickerKey::None;
        default: return PickerKey::None;
    }
}

}  // namespace

DatePicker::DatePicker(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      calendar_(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("FormDate"));
    calendar_->setObjectName(QStringLiteral("MonthCalendar1"));
    calendar_->setMinimumDate(earliest());
    calendar_->setSelectedDate(firstShown());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    // SetFixedSize gives the dialog the calendar's size hint and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The picker sees every key first, whichever of its parts has the focus.
    installEventFilter(this);
    // findChildren runs once, so the filter goes on the children that exist at construction.
    for (QWidget* part : findChildren<QWidget*>()) part->installEventFilter(this);
}

QDate DatePicker::date() const { return calendar_->selectedDate(); }

void DatePicker::setDate(QDate date) {
    if (!date.isValid()) return;
    // Out-of-range dates are clamped rather than refused: on 1900-01-01, Left gives 1899-12-31 and
    // the selection stays at 1900-01-01. The maximum is the calendar's own default, since none is
    // set here.
    calendar_->setSelectedDate(std::clamp(date, calendar_->minimumDate(), calendar_->maximumDate()));
}

bool DatePicker::eventFilter(QObject*, QEvent* event) {
    // Events other than key presses and releases pass on untouched.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (pickerKey(key) == PickerKey::None) return false;
    // The picker's keys act on release only; their presses go nowhere, so
    // that the calendar does not move twice.
    if (event->type() == QEvent::KeyRelease) handleKey(key);
    // Returning true for both the press and the release keeps the watched widget from seeing
    // either.
    return true;
}

// The date is read once, before the switch: on 2002-02-19, Ctrl+Home selects 2002-01-01. The false
// return, for None, cannot come through eventFilter, which filters None out first.
bool DatePicker::handleKey(const QKeyEvent& key) {
    const QDate d = date();
    switch (pickerKey(key)) {
        // accept and reject end the exec in runBeside, which turns the result into its return
        // value.
        case PickerKey::Choose: accept(); break;
        case PickerKey::Cancel: reject(); break;
        case PickerKey::DayBack: setDate(d.addDays(-1)); break;
        case PickerKey::DayOn: setDate(d.addDays(1)); break;
        case PickerKey::WeekBack: setDate(d.addDays(-7)); break;
        case PickerKey::WeekOn: setDate(d.addDays(7)); break;
        case PickerKey::YearStart: setDate(QDate(d.year(), 1, 1)); break;
        case PickerKey::YearEnd: setDate(QDate(d.year(), 12, 31)); break;
        case PickerKey::None: return false;
    }
    return true;
}

// Traced with the button at (500,300), 20x20, an edit 120 wide, a 250x200 picker and a 1024x768
// screen: at is (500-120+20, 320) = (400,320), and both checks pass. With the button at y=600,
// 620+200 passes 768, so y becomes 620-220=400. The +1 is needed because QRect's bottom and right
// are inclusive. The x shift moves the picker's right edge onto the edit's right edge: 400+120 =
// (400-130)+250.
QPoint pickerPosition(QPoint buttonTopLeft, QSize button, int editWidth, QSize picker, const QRect& screen) {
    QPoint at(buttonTopLeft.x() - editWidth + button.width(), buttonTopLeft.y() + button.height());
    if (at.y() + picker.height() > screen.bottom() + 1) at.ry() -= picker.height() + button.height();
    if (at.x() + picker.width() > screen.right() + 1) at.rx() -= picker.width() - editWidth;
    return at;
}

bool DatePicker::runBeside(const ButtonEdit& edit) {
    // Polishing and activating the layout before adjustSize makes frameGeometry hold the final
    // size before the position is worked out from it.
    ensurePolished();
    layout()->activate();
    adjustSize();
    const QToolButton& b = *edit.button();
    const QScreen* screen = edit.screen();
    // Without a screen, a 65536-pixel square stands in, so that neither flip applies.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    move(pickerPosition(b.mapToGlobal(QPoint(0, 0)), b.size(), edit.width(), frameGeometry().size(), area));
    return exec() == QDialog::Accepted;
}

dataset::Status pickDate(DatePicker& picker, ButtonEdit& edit, dataset::Table& table, int column) {
    // A cancelled picker and a table that cannot be changed both return success, and nothing is
    // written.
    if (!picker.runBeside(edit) || !table.canModify()) return dataset::Status::done();
    // The record must be in edit state before setText; if edit fails, its status is returned and
    // nothing is written.
    if (dataset::Status s = table.edit(); !s.ok()) return s;
    // In Qt formats MM is the month and mm would be minutes, so this gives e.g. "19/02/2002",
    // converted by codec::fromQString before it is stored.
    const QString text = picker.date().toString(QStringLiteral("dd/MM/yyyy"));
    dataset::Status s = table.setText(column, codec::fromQString(text));
    if (s.ok()) {
        // Back in its own window first, so that the focus moves from the
        // field the user was in to this one as a move within the window.
        QApplication::setActiveWindow(edit.window());
        edit.setFocus(Qt::OtherFocusReason);
    }
    return s;
}

}  // namespace ambrel::cards
