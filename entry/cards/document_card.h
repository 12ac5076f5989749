// What the three document cards share: each shows the current record of the
// table its view shows, through one field link per control; remembers the
// logical field the user entered last; marks fields and moves the focus by
// logical field number; opens the date picker from its date buttons; and
// asks the program's exit check when the user leaves a field, holding the
// user in the field when the check (or the field's input rule) refuses.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "card_fields.h"
#include "date_picker.h"

class QButtonGroup;

namespace ambrel::dataset {
class FieldLink;
class Table;
}  // namespace ambrel::dataset

namespace ambrel::cards {

class ButtonEdit;

// Dynamic properties set on every data control of a card.
inline constexpr char kEnterMovesProperty[] = "enterMoves";  // Enter goes to the next control when the option is on
inline constexpr char kHelpProperty[] = "helpContext";       // topic of the program's help file

class DocumentCard : public QWidget {
    Q_OBJECT
public:
    ~DocumentCard() override;

    int formCode() const { return formCode_; }
    std::span<const CardField> fields() const { return fields_; }
    // The control of logical field k; nullptr outside the card's range.
    QWidget* control(int k) const;
    // The logical field of a control (a radio button counts for its group).
    int fieldOf(const QWidget* widget) const;
    QButtonGroup* typeGroup() const { return typeGroup_; }
    // The logical field the user entered last; 0 until then.
    int lastField() const { return lastField_; }

    // Shows the current record of the table (the one the card's view shows
    // now); nullptr shows nothing.
    void bindTo(dataset::Table* table);
    dataset::Table* table() const { return table_; }
    void setDatePicker(DatePicker* picker) { picker_ = picker; }

    // Runs when the user leaves a field, after what was typed went into the
    // record; false keeps the user in the field.
    using ExitCheck = std::function<bool(int k)>;
    void setExitCheck(ExitCheck check) { exitCheck_ = std::move(check); }

    // Marks the control of field k; the current mark takes the focus first.
    void markField(int k, bool current);
    // Takes every mark away; nothing to do while none is shown.
    void clearMarks();
    // Focuses the control of field k (1 up to the last); for 0 and any other
    // number the type group. Nothing while the card cannot take the focus.
    void focusField(int k);

signals:
    void fieldEntered(int k);
    // The button of an insurance-number field was clicked.
    void personPickRequested(int k);
    // A panel of the card that holds the header's controls got the focus
    // from outside it.
    void headerEntered();
    void operationFailed(const QString& message);

protected:
    DocumentCard(int formCode, std::span<const CardField> fields, QWidget* parent);
    // Called once the form is set up: finds the controls and prepares them.
    void setUpControls();
    // The focus entering this panel from outside it raises headerEntered.
    void watchHeaderPanel(QWidget* panel);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mark { None, Other, Current };
    void prepare(const CardField& field, QWidget* control);
    void paint(int k, Mark mark);
    void fieldLeft(int k, bool handedOver);
    void holdFocus(int k);
    void focusControl(int k);
    void report(const QString& message);

    int formCode_;
    std::span<const CardField> fields_;
    std::vector<QWidget*> controls_;  // by k
    QButtonGroup* typeGroup_ = nullptr;
    std::vector<std::unique_ptr<dataset::FieldLink>> links_;
    dataset::Table* table_ = nullptr;
    QPointer<DatePicker> picker_;
    QPointer<QWidget> headerPanel_;
    ExitCheck exitCheck_;
    int lastField_ = 0;
    bool holding_ = false;  // the focus is being put back: no enter, no exit
    bool marked_ = false;   // some control shows a mark
};

}  // namespace ambrel::cards
