// The date picker of the date buttons: one small tool window with a month
// calendar, created once and reused, so that it opens on the date of its
// last use. It is never primed with the field's value. Keys act when they
// are released, whatever part of the calendar has the focus: Enter chooses,
// Esc cancels, the arrows move by a day or a week, Ctrl+Home and Ctrl+End go
// to the first and last day of the year.
#pragma once

#include <QDate>
#include <QDialog>

#include "dataset/status.h"

class QCalendarWidget;

namespace ambrel::dataset {
class Table;
}

namespace ambrel::cards {

class ButtonEdit;

class DatePicker : public QDialog {
    Q_OBJECT
public:
    static QDate earliest() { return {1900, 1, 1}; }
    static QDate firstShown() { return {2002, 2, 19}; }  // the date the picker opens on at first

    explicit DatePicker(QWidget* parent = nullptr);

    QDate date() const;
    void setDate(QDate date);  // kept within the calendar's range
    QCalendarWidget* calendar() const { return calendar_; }

    // Shows the picker modally below the edit (above it, or right-aligned
    // with it, where the screen ends); true when a date was chosen.
    bool runBeside(const ButtonEdit& edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(const QKeyEvent& key);

    QCalendarWidget* calendar_;
};

// Where the picker goes: below the edit whose button's top-left corner is at
// buttonTopLeft (screen coordinates), left edges together; above the edit
// when it would pass the screen's bottom; right edges together when it would
// pass the screen's right side.
QPoint pickerPosition(QPoint buttonTopLeft, QSize button, int editWidth, QSize picker, const QRect& screen);

// The routine of every date button: opens the picker beside the edit and,
// when a date is chosen, writes it as "dd/mm/yyyy" into the column through
// its input rule and gives the edit the focus. A table that cannot be
// changed is left alone.
dataset::Status pickDate(DatePicker& picker, ButtonEdit& edit, dataset::Table& table, int column);

}  // namespace ambrel::cards
