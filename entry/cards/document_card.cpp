/*
 * The base widget of the document cards. A subclass builds its form and then calls setUpControls,
 * which finds one control per CardField by object name, stores it at index k and prepares it by
 * kind. bindTo creates one FieldLink per field against a table, or clears the controls when given
 * none. Focus-in events record the field entered. A link's left signal goes through the exit
 * check, and a refusal pulls the focus back with holding_ set, so that the refocus counts neither
 * as entering nor as leaving.
 */
#include "document_card.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QGroupBox>
#include <QRadioButton>

#include "button_edit.h"
#include "codec/cp1251_qt.h"
#include "dataset/table.h"
#include "dataset_widgets/field_link.h"
#include "dataset_widgets/typed_capitals.h"
#include "date_picker.h"

namespace ambrel::cards {
namespace {

// Each character of the UTF-8 text becomes one value, in order, converted through
// codec::fromQString.
std::vector<std::string> typeValues(const char* utf8) {
    std::vector<std::string> values;
    for (const QChar c : QString::fromUtf8(utf8)) values.push_back(codec::fromQString(QString(c)));
    return values;
}

// Focus that arrives because a window became active or a popup closed is not the user entering a
// field. The cast holds only because the caller has checked for FocusIn first.
bool isWindowSwitch(const QEvent* event) {
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Child widgets inherit their parent's font, so each group's direct children are set back to
// non-bold and only the captions stay bold.
void boldGroupCaptions(QWidget& card) {
    for (QGroupBox* group : card.findChildren<QGroupBox*>()) {
        QFont bold = group->font();
        bold.setBold(true);
        group->setFont(bold);
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QFont plain = child->font();
            plain.setBold(false);
            child->setFont(plain);
        }
    }
}

}  // namespace

DocumentCard::DocumentCard(int formCode, std::span<const CardField> fields, QWidget* parent)
    : QWidget(parent), formCode_(formCode), fields_(fields) {}

DocumentCard::~DocumentCard() = default;

void DocumentCard::setUpControls() {
    // controls_ has one slot per field and is indexed by f.k, so each k must be below the number
    // of fields.
    controls_.assign(fields_.size(), nullptr);
    for (const CardField& f : fields_) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(f.control));
        Q_ASSERT_X(control, "DocumentCard", f.control);
        controls_[std::size_t(f.k)] = control;
        prepare(f, control);
    }
    boldGroupCaptions(*this);
}

void DocumentCard::prepare(const CardField& f, QWidget* control) {
    control->setProperty(kEnterMovesProperty, f.kind != ControlKind::Period);
    control->setProperty(kHelpProperty, f.help);
    control->installEventFilter(this);
    switch (f.kind) {
        case ControlKind::TypeGroup: {
            // The radio buttons get ids 0, 1, 2… in the order findChildren returns them. Each one
            // also gets the filter, so that its focus counts as field 0 through fieldOf.
            typeGroup_ = new QButtonGroup(this);
            int id = 0;
            for (QRadioButton* b : control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
                typeGroup_->addButton(b, id++);
                b->installEventFilter(this);
            }
            break;
        }
        case ControlKind::Period: {
            auto* box = static_cast<QComboBox*>(control);
            box->clear();
            for (const char* q : quarterList()) box->addItem(QString::fromUtf8(q));
            box->setMaxVisibleItems(10);
            box->setInsertPolicy(QComboBox::NoInsert);
            // The list drops down with the entries that begin with what was
            // typed; the typed text stays as it is until one is chosen.
            auto* completer = new QCompleter(box->model(), box);
            completer->setCompletionMode(QCompleter::PopupCompletion);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            completer->setMaxVisibleItems(10);
            box->setCompleter(completer);
            break;
        }
        case ControlKind::Date:
            // f is captured by reference, so the CardField the span refers to must outlive the
            // card. The column index is looked up at click time, from whatever table is bound
            // then, and nothing happens without a picker and a table.
            connect(static_cast<ButtonEdit*>(control), &ButtonEdit::buttonClicked, this, [this, &f, control] {
                if (!picker_ || !table_) return;
                const dataset::Status s =
                    pickDate(*picker_, *static_cast<ButtonEdit*>(control), *table_, table_->columnIndex(f.column));
                if (s.isFailed()) report(QString::fromStdString(s.message()));
            });
            break;
        case ControlKind::Person:
            // The person button only raises a signal for the owner to handle; falling through lets
            // person fields get capitals too unless asTyped is set.
            connect(static_cast<ButtonEdit*>(control), &ButtonEdit::buttonClicked, this,
                    [this, k = f.k] { emit personPickRequested(k); });
            [[fallthrough]];
        case ControlKind::Edit:
            if (!f.asTyped) dataset::typeInCapitals(control);
            break;
        case ControlKind::List: break;
    }
}

QWidget* DocumentCard::control(int k) const {
    return k >= 0 && k < int(controls_.size()) ? controls_[std::size_t(k)] : nullptr;
}

// The radio buttons themselves are not in controls_ (their container is), so they are matched
// through typeGroup_ instead.
int DocumentCard::fieldOf(const QWidget* widget) const {
    for (std::size_t k = 0; k < controls_.size(); ++k)
        if (controls_[k] == widget) return int(k);
    if (const auto* b = qobject_cast<const QAbstractButton*>(widget); b && typeGroup_ && b->group() == typeGroup_)
        return 0;  // the type group is field 0 of every card
    return -1;
}

void DocumentCard::bindTo(dataset::Table* table) {
    // Clearing destroys the previous links before new ones are made for the new table.
    links_.clear();
    table_ = table;
    for (const CardField& f : fields_) {
        QWidget* control = controls_[std::size_t(f.k)];
        if (!table_) {
            if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->clear();
            if (auto* box = qobject_cast<QComboBox*>(control)) box->setCurrentIndex(-1);
            if (f.kind == ControlKind::TypeGroup) {
                // An exclusive group does not let its checked button be unchecked, so exclusivity
                // is off while all buttons are cleared.
                typeGroup_->setExclusive(false);
                for (QAbstractButton* b : typeGroup_->buttons()) b->setChecked(false);
                typeGroup_->setExclusive(true);
            }
            continue;
        }
        auto link = std::make_unique<dataset::FieldLink>(*table_, f.column);
        if (f.kind == ControlKind::TypeGroup) {
            link->bind(typeGroup_, typeValues(f.values));
        } else if (auto* box = qobject_cast<QComboBox*>(control)) {
            link->bind(box);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            link->bind(edit, f.entryLimit);
        }
        connect(link.get(), &dataset::FieldLink::operationFailed, this, &DocumentCard::report);
        // handedOver comes from the link; fieldLeft decides from it whether the user may go.
        connect(link.get(), &dataset::FieldLink::left, this, [this, k = f.k](bool handedOver) { fieldLeft(k, handedOver); });
        links_.push_back(std::move(link));
    }
}

bool DocumentCard::eventFilter(QObject* watched, QEvent* event) {
    // holding_ keeps the setFocus in holdFocus from raising fieldEntered again.
    if (event->type() == QEvent::FocusIn && !holding_ && !isWindowSwitch(event)) {
        const int k = fieldOf(static_cast<QWidget*>(watched));
        if (k >= 0) {
            lastField_ = k;
            emit fieldEntered(k);
        }
    }
    // The base result is returned, so focus events are never swallowed.
    return QWidget::eventFilter(watched, event);
}

// What the user typed is in the record now, or the table refused it; either
// the refusal or the exit check can keep the user where they are.
void DocumentCard::fieldLeft(int k, bool handedOver) {
    if (holding_) return;
    // By short-circuit, the exit check runs only when the link handed the value over; a refusal
    // from the link keeps the user in the field without asking it.
    const bool stay = !handedOver || (exitCheck_ && !exitCheck_(k));
    if (stay) holdFocus(k);
}

// The exit check may have shown message boxes: the card's window is made
// active again before the focus goes back, so that it lands at once.
void DocumentCard::holdFocus(int k) {
    // While holding_ is set, the focus events this setFocus raises are ignored both as entering
    // and as leaving.
    holding_ = true;
    if (!isActiveWindow() && isVisible()) QApplication::setActiveWindow(window());
    focusControl(k);
    holding_ = false;
}

void DocumentCard::focusControl(int k) {
    QWidget* target = control(k);
    // Field 0's control is the group's container, so the focus goes to the checked button, or to
    // the first button when none is checked.
    if (target && k == 0 && typeGroup_) {
        target = typeGroup_->checkedButton();
        if (!target && !typeGroup_->buttons().isEmpty()) target = typeGroup_->buttons().constFirst();
    }
    // A hidden or disabled target is left alone.
    if (target && target->isVisible() && target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}

void DocumentCard::focusField(int k) {
    if (!isVisible() || !isEnabled()) return;
    // Any number out of range, e.g. -1 or the field count, falls back to 0, the type group.
    focusControl(k >= 1 && k < int(controls_.size()) ? k : 0);
}

void DocumentCard::markField(int k, bool current) {
    if (!control(k)) return;
    if (current) focusControl(k);
    paint(k, current ? Mark::Current : Mark::Other);
    // marked_ lets clearMarks skip repainting when nothing is marked.
    marked_ = true;
}

void DocumentCard::clearMarks() {
    if (!marked_) return;
    for (std::size_t k = 0; k < controls_.size(); ++k) paint(int(k), Mark::None);
    marked_ = false;
}

// Marks are the same on every card: maroon with white text for the current
// one, pink for the others; the radio group's normal background is the
// button face, every other control's the window colour.
void DocumentCard::paint(int k, Mark mark) {
    QWidget* w = controls_[std::size_t(k)];
    const QPalette normal = QApplication::palette();
    // The group box paints its background from the Window role, which needs autoFillBackground;
    // the other controls use Base for their entry area.
    const bool group = k == 0 && fields_[0].kind == ControlKind::TypeGroup;
    QColor back = group ? normal.color(QPalette::Button) : normal.color(QPalette::Base);
    QColor text = normal.color(QPalette::WindowText);
    if (mark == Mark::Current) {
        back = QColor(128, 0, 0);
        text = Qt::white;
    } else if (mark == Mark::Other) {
        back = QColor(255, 176, 217);
    }
    QPalette p = w->palette();
    if (group) {
        w->setAutoFillBackground(true);
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::WindowText, text);
    } else {
        p.setColor(QPalette::Base, back);
        p.setColor(QPalette::Text, text);
        // A combo box's button part is repainted as well, so the whole box shows the mark.
        if (qobject_cast<QComboBox*>(w)) {
            p.setColor(QPalette::Button, back);
            p.setColor(QPalette::ButtonText, text);
        }
    }
    w->setPalette(p);
}

void DocumentCard::watchHeaderPanel(QWidget* panel) {
    headerPanel_ = panel;
    // headerEntered fires only when the focus moves into the panel from a widget outside it in the
    // same window. Moves within the panel, from another window, or from no previous focus are
    // ignored.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!headerPanel_ || !now || !headerPanel_->isAncestorOf(now)) return;
        if (!old || old->window() != now->window() || headerPanel_->isAncestorOf(old)) return;
        emit headerEntered();
    });
}

void DocumentCard::report(const QString& message) { emit operationFailed(message); }

}  // namespace ambrel::cards
