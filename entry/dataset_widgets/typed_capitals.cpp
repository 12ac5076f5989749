/*
 * Turns typed and pasted text into capitals following input_rules::upperCaseRus. CapitalKeys is an
 * event filter parented to its control and marks the control with a property. A key press whose
 * text changes is swallowed and sent again in capitals, while the paste shortcut in a line edit
 * goes through pasteInto. pasteInto reads the property, so only controls set up by typeInCapitals
 * paste in capitals.
 */
#include "typed_capitals.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "codec/cp1251.h"
#include "codec/cp1251_qt.h"
#include "input_rules/text_rules.h"

namespace ambrel::dataset {
namespace {

constexpr char kCapitals[] = "typesCapitals";

class CapitalKeys : public QObject {
public:
    explicit CapitalKeys(QWidget* control) : QObject(control) {
        control->setProperty(kCapitals, true);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && key.matches(QKeySequence::Paste)) {
            pasteInto(edit);
            return true;
        }
        return sendInCapitals(watched, key);
    }
};

}  // namespace

// Round-trips each character through the code page. A character that survives is upper-cased by
// the rule; any other character is kept as typed.
QString capitals(const QString& typed) {
    QString out;
    for (const QChar c : typed) {
        const std::string utf8 = QString(c).toStdString();
        const std::string cp1251 = codec::fromUtf8(utf8);
        // A character the code page lacks is no letter of the rule.
        if (codec::toUtf8(cp1251) != utf8) out += c;
        else out += codec::toQString(input_rules::upperCaseRus(cp1251));
    }
    return out;
}

bool sendInCapitals(QObject* receiver, const QKeyEvent& key) {
    const QString upper = capitals(key.text());
    // Returning false lets the original key through. The resent event reaches this filter again,
    // but its text is already in capitals, so it passes unchanged instead of looping.
    if (upper == key.text()) return false;
    QKeyEvent capital(key.type(), key.key(), key.modifiers(), upper, key.isAutoRepeat(), ushort(key.count()));
    QCoreApplication::sendEvent(receiver, &capital);
    return true;
}

// The control becomes the filter's parent and deletes it.
void typeInCapitals(QWidget* control) { new CapitalKeys(control); }

void pasteInto(QLineEdit* edit) {
    if (edit->isReadOnly()) return;
    if (!edit->property(kCapitals).toBool()) return edit->paste();
    edit->insert(capitals(QApplication::clipboard()->text()));
}

}  // namespace ambrel::dataset
