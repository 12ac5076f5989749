#include "record_frame.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace veskor::frames {

void RecordFrame::bindFields(std::span<const FieldControl> table) {
    bindings_.clear();
    for (const FieldControl& row : table) {
        auto* control = findChild<QWidget*>(QString::fromLatin1(row.control));
        Q_ASSERT_X(control, "RecordFrame::bindFields", row.control);
        if (control) bindings_.push_back({row, control});
    }
}

const RecordFrame::Binding* RecordFrame::bindingOf(int field) const {
    for (const Binding& binding : bindings_)
        if (lineField(binding.row.field) == field) return &binding;
    return nullptr;
}

QWidget* RecordFrame::controlOf(int field) const {
    const Binding* binding = bindingOf(field);
    return binding ? binding->control : nullptr;
}

void RecordFrame::markField(int field, bool current) {
    QWidget* control = controlOf(field);
    if (!control) return;
    if (current) {
        clearCurrentError();
        currentField_ = field;
        applyMark(control, Mark::Current);
    } else {
        errorFields_.insert(field);
        if (field != currentField_) applyMark(control, Mark::Error);
    }
}

void RecordFrame::clearMarks() {
    for (const Binding& binding : bindings_) applyMark(binding.control, Mark::Normal);
    errorFields_.clear();
    currentField_ = 0;
}

void RecordFrame::clearCurrentError() {
    if (QWidget* control = controlOf(currentField_))
        applyMark(control, errorFields_.contains(currentField_) ? Mark::Error : Mark::Normal);
    currentField_ = 0;
}

std::optional<QRect> RecordFrame::showCurrentError() {
    const QWidget* control = controlOf(currentField_);
    if (!control) return std::nullopt;
    return QRect(control->mapTo(this, QPoint(0, 0)), control->size());
}

void RecordFrame::fillFields(const FormSource& source, int lineIndex) {
    for (const Binding& binding : bindings_) {
        if (!binding.control->isVisibleTo(this)) continue;
        const QString value = source.field(lineIndex, lineField(binding.row.field), binding.row.mode);
        setControlText(binding.control, binding.row.capitals ? value.toUpper() : value);
    }
}

void RecordFrame::markLineErrors(const FormSource& source, int lineIndex) {
    for (const int field : source.lineErrorFields(lineIndex)) markField(field, false);
}

void setControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        box->setPlainText(text);
    }
}

QString controlText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* box = qobject_cast<const QPlainTextEdit*>(control)) return box->toPlainText();
    return {};
}

}  // namespace veskor::frames
