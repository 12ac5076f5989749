#include "button_edit.h"

#include <QKeyEvent>
#include <QToolButton>

namespace ambrel::cards {

ButtonEdit::ButtonEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFocusPolicy(Qt::NoFocus);  // clicking it leaves the focus in the edit
    connect(button_, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    placeButton();
}

void ButtonEdit::setShowButton(bool show) {
    showButton_ = show;
    button_->setVisible(show);
    placeButton();
}

// Square, as high as the edit, at its right edge; the text stops short of it.
void ButtonEdit::placeButton() {
    const int side = height();
    button_->setGeometry(width() - side, 0, side, side);
    setTextMargins(0, 0, showButton_ ? side : 0, 0);
}

void ButtonEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

// Ctrl+Enter is the button's key and goes no further, whether or not anybody
// listens to the button.
void ButtonEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        button_->click();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace ambrel::cards
