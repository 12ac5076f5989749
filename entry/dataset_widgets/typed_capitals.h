// Typed letters as capitals, in the program's own upper case (Latin a..z,
// Cyrillic а..я and ё; every other character as it is): a key press whose
// text that changes is sent again to the same control with the capital
// text, so that the control inserts what the rules expect; text pasted into
// such a control comes in capitals too. Text the program puts into a
// control is shown as it is.
#pragma once

#include <QString>

class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace ambrel::dataset {

QString capitals(const QString& typed);

// Sends a key press on to the receiver with its text in capitals; false
// when the text has nothing to change, and the key goes on as it is.
bool sendInCapitals(QObject* receiver, const QKeyEvent& key);

// Every key typed into the control from now on arrives in capitals, and so
// does what is pasted into it.
void typeInCapitals(QWidget* control);

// Pastes the clipboard into the edit, in capitals when the edit takes its
// typing so.
void pasteInto(QLineEdit* edit);

}  // namespace ambrel::dataset
