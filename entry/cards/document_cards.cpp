/*
 * Three concrete cards, with form codes 1 to 3 and their field tables. Each builds its generated
 * form and then calls setUpControls, so that the base finds the controls by name. Pu1Card ties the
 * certificate group's visibility to the type buttons and intercepts keys in two lists. Pu2Card and
 * Pu3Card watch their top panel for the header being entered, and Pu3Card adds a paste shortcut.
 */
#include "document_cards.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "dataset/table.h"
#include "dataset_widgets/typed_capitals.h"
#include "ui_pu1_card.h"
#include "ui_pu2_card.h"
#include "ui_pu3_card.h"

namespace ambrel::cards {

Pu1Card::Pu1Card(QWidget* parent) : DocumentCard(1, pu1Fields(), parent), ui_(std::make_unique<Ui::Pu1Card>()) {
    ui_->setupUi(this);
    // setupUi must come first, so that the controls exist when setUpControls looks them up.
    setUpControls();
    // typeGroup exists only after setUpControls. A change of type toggles two buttons, so
    // showCertificateGroup runs twice, which gives the same result each time.
    for (QAbstractButton* b : typeGroup()->buttons())
        connect(b, &QAbstractButton::toggled, this, &Pu1Card::showCertificateGroup);
    // Sets the starting visibility before any toggle has happened.
    showCertificateGroup();
}

Pu1Card::~Pu1Card() = default;

QWidget* Pu1Card::certificateGroup() const { return ui_->groupCertificate; }

// No type chosen shows the group too.
void Pu1Card::showCertificateGroup() {
    const QList<QAbstractButton*> buttons = typeGroup()->buttons();
    ui_->groupCertificate->setVisible(buttons.isEmpty() || !buttons.constFirst()->isChecked());
}

bool Pu1Card::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the two lists are intercepted; a key listKey handles never reaches the
    // base filter.
    if (event->type() == QEvent::KeyPress && (watched == ui_->abcPOL || watched == ui_->abcGR))
        if (listKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent&>(*event))) return true;
    return DocumentCard::eventFilter(watched, event);
}

// In the sex and citizenship lists Delete empties the field, and a letter
// typed in the sex list counts as its capital ("м" picks "М").
bool Pu1Card::listKey(QWidget* list, QKeyEvent& key) {
    if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
        dataset::Table* t = table();
        // Delete is consumed even when there is no table or it cannot be changed.
        if (!t || !t->canModify()) return true;
        dataset::Status s = t->edit();
        if (s.ok()) s = t->setText(t->columnIndex(fields()[std::size_t(fieldOf(list))].column), "");
        if (s.isFailed()) emit operationFailed(QString::fromStdString(s.message()));
        return true;
    }
    // In the citizenship list other keys return false and go on to the list as usual.
    return list == ui_->abcPOL && dataset::sendInCapitals(list, key);
}

Pu2Card::Pu2Card(QWidget* parent) : DocumentCard(2, pu2Fields(), parent), ui_(std::make_unique<Ui::Pu2Card>()) {
    ui_->setupUi(this);
    setUpControls();
    watchHeaderPanel(ui_->topPanel);
}

Pu2Card::~Pu2Card() = default;
QWidget* Pu2Card::topPanel() const { return ui_->topPanel; }
QWidget* Pu2Card::bottomPanel() const { return ui_->bottomPanel; }

Pu3Card::Pu3Card(QWidget* parent) : DocumentCard(3, pu3Fields(), parent), ui_(std::make_unique<Ui::Pu3Card>()) {
    ui_->setupUi(this);
    setUpControls();
    watchHeaderPanel(ui_->topPanel);
    // Ctrl+V pastes the clipboard into the focused edit of the card.
    auto* paste = new QAction(this);
    paste->setShortcut(QKeySequence::Paste);
    // WidgetWithChildrenShortcut limits the shortcut to times when the focus is inside the card.
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QAction::triggered, this, [this] {
        QWidget* focused = focusWidget();
        // An editable combo pastes into its line edit; other widgets ignore the paste.
        if (auto* box = qobject_cast<QComboBox*>(focused); box && box->lineEdit()) focused = box->lineEdit();
        if (auto* edit = qobject_cast<QLineEdit*>(focused)) dataset::pasteInto(edit);
    });
    addAction(paste);
}

Pu3Card::~Pu3Card() = default;
QWidget* Pu3Card::topPanel() const { return ui_->topPanel; }
QWidget* Pu3Card::bottomPanel() const { return ui_->bottomPanel; }

}  // namespace ambrel::cards
