// A record frame: a form that shows the fields of one record kind, each in
// the control that its field table names, and marks the faulty ones.
#pragma once

#include "field_marks.h"
#include "form_source.h"

#include <QSet>
#include <QWidget>

#include <optional>
#include <span>
#include <vector>

namespace veskor::frames {

// One row of a frame's field table: the field's number in its record (as
// the error list names it), the control that shows it, the field access
// mode of its value, and whether it shows its text in capitals.
struct FieldControl {
    int field;
    const char* control;
    FieldMode mode;
    bool capitals = false;
};

class RecordFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Colours the control of field `field` (as the error list numbers the
    // record's fields): as the current error or as one of the line's
    // errors. There is one current error: the field marked so before goes
    // back to its line's mark. A field that no control shows does nothing.
    void markField(int field, bool current);
    // Gives every control of the table its own colours back.
    void clearMarks();
    // No field is the current error any more; one of the line's errors
    // keeps its mark as such.
    virtual void clearCurrentError();

    // The control that shows a field; null when none does.
    QWidget* controlOf(int field) const;
    // Where the current error's field or cell is in the frame, a grid
    // scrolled to show the cell first; nothing when there is no current
    // error.
    virtual std::optional<QRect> showCurrentError();

protected:
    // Binds the table to the frame's controls, found by name; call once the
    // frame's form is set up.
    void bindFields(std::span<const FieldControl> table);

    // The position in the line of a table's field; frames whose layout
    // moves with the version map it.
    virtual int lineField(int tableField) const { return tableField; }

    // Fills every control that the frame shows from line `lineIndex`;
    // hidden controls are not read.
    void fillFields(const FormSource& source, int lineIndex);
    // Marks every field of the line that the last check found faulty.
    void markLineErrors(const FormSource& source, int lineIndex);

private:
    struct Binding {
        FieldControl row;
        QWidget* control;
    };
    const Binding* bindingOf(int field) const;

    std::vector<Binding> bindings_;
    QSet<int> errorFields_;  // marked as the line's errors
    int currentField_ = 0;   // marked as the current error; 0 for none
};

// Shows a text in a frame's control (a line edit or a read-only text box).
void setControlText(QWidget* control, const QString& text);
// The text a frame's control shows.
QString controlText(const QWidget* control);

}  // namespace veskor::frames
