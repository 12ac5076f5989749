/*
 * Shows a data module message in a modal QMessageBox and turns the clicked button back into an
 * Answer. The box takes the message's caption, icon and text. Its buttons come from choicesOf: the
 * first choice is the default button and the last is the escape button.
 */
#include "message_box.h"

#include <QPushButton>
#include <QMessageBox>

namespace ambrel::app {

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;

namespace {

QMessageBox::Icon iconOf(Icon icon) {
    switch (icon) {
        case Icon::Error: return QMessageBox::Critical;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Question: return QMessageBox::Question;
        case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Links each Qt standard button to its Russian label and to the Answer it stands for.
struct Choice {
    QMessageBox::StandardButton button;
    const char* text;
    Answer answer;
};

std::vector<Choice> choicesOf(Buttons buttons) {
    const Choice ok{QMessageBox::Ok, "ОК", Answer::Ok}, cancel{QMessageBox::Cancel, "Отмена", Answer::Cancel},
        yes{QMessageBox::Yes, "Да", Answer::Yes}, no{QMessageBox::No, "Нет", Answer::No};
    switch (buttons) {
        case Buttons::Ok: return {ok};
        case Buttons::OkCancel: return {ok, cancel};
        case Buttons::YesNo: return {yes, no};
        case Buttons::YesNoCancel: return {yes, no, cancel};
    }
    return {ok};
}

}  // namespace

Answer showMessageBox(QWidget* parent, const data_module::Message& message) {
    QString text = QString::fromStdString(message.text);
    // Messages mark line breaks with '\r', and each one becomes '\n' for the box.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(iconOf(message.icon), QString::fromStdString(message.caption), text, QMessageBox::NoButton,
                    parent);
    const std::vector<Choice> choices = choicesOf(message.buttons);
    for (const Choice& c : choices) box.addButton(c.button)->setText(QString::fromUtf8(c.text));
    // Enter picks the first choice, which is OK or Yes.
    box.setDefaultButton(choices.front().button);
    // Closing the box by its frame or Esc counts as its last button (Cancel, No or OK).
    box.setEscapeButton(choices.back().button);
    box.exec();
    for (const Choice& c : choices)
        if (box.clickedButton() == box.button(c.button)) return c.answer;
    // Reached only when no listed button matched. The last choice's answer is given, as Esc would
    // give it.
    return choices.back().answer;
}

}  // namespace ambrel::app
