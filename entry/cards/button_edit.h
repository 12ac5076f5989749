// A field edit with a small "..." button flush with its right edge: the date
// fields of the cards open the date picker with it, the insurance-number
// fields the register picker. Ctrl+Enter clicks the button. The edit never
// judges a half-typed entry against its mask when it is left: the field's
// own rules and checks do that.
#pragma once

#include <QLineEdit>

class QToolButton;

namespace ambrel::cards {

class ButtonEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool showButton READ showButton WRITE setShowButton)
public:
    explicit ButtonEdit(QWidget* parent = nullptr);

    bool showButton() const { return showButton_; }
    void setShowButton(bool show);
    QToolButton* button() const { return button_; }

signals:
    // The button was clicked (or Ctrl+Enter pressed); the edit is the sender.
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();

    QToolButton* button_;
    bool showButton_ = true;
};

}  // namespace ambrel::cards
