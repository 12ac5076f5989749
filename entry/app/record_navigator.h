// The record navigator of the tool bar: first, prior, next, last, insert,
// delete, post and cancel on the table of the grid the user works in (or the
// payer's). Which buttons a page offers is set by the page; each button is
// enabled as the table's state allows.
#pragma once

#include <QFlags>
#include <QWidget>
#include <array>

#include "dataset/table.h"

class QToolButton;

namespace ambrel::app {

class RecordNavigator : public QWidget, public dataset::TableObserver {
    Q_OBJECT
public:
    enum Button { First = 0x01, Prior = 0x02, Next = 0x04, Last = 0x08, Insert = 0x10, Delete = 0x20, Post = 0x40, Cancel = 0x80 };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr Buttons kAll = Buttons(0xff);

    explicit RecordNavigator(QWidget* parent = nullptr);
    ~RecordNavigator() override;

    // nullptr leaves every button disabled.
    void setTable(dataset::Table* table);
    dataset::Table* table() const { return table_; }
    void setVisibleButtons(Buttons buttons);
    QToolButton* button(Button which) const;

    // Carries out what the button does, as a click would.
    void press(Button which);

    void tableChanged(dataset::Table& table, Change change, int column) override;

signals:
    void operationFailed(const QString& message);
    // The table's rows may have changed: a record left the view as the
    // cursor left it, say.
    void rowsChanged();

private:
    void updateButtons();

    std::array<QToolButton*, 8> buttons_{};
    dataset::Table* table_ = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RecordNavigator::Buttons)

}  // namespace ambrel::app
