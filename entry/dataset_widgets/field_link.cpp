#include "field_link.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>

#include "codec/cp1251_qt.h"
#include "column_widths.h"

namespace ambrel::dataset {

// The masks of the tables: '0' a digit that must be typed, '9' one that may
// be, '!' and the section that saves literals have no counterpart here.
QString inputMaskFor(const std::string& editMask) {
    if (editMask.empty()) return {};
    const auto sections = QString::fromStdString(editMask).split(';');
    QString mask;
    for (const QChar c : sections.front()) {
        if (c == '!') continue;
        if (c == '0') mask += '9';
        else if (c == '9') mask += '0';
        else if (c == 'L') mask += 'A';
        else if (c == 'l') mask += 'a';
        else if (QStringLiteral("AaNnXxDdHhBb#><\\").contains(c)) mask += QStringLiteral("\\") + c;
        else mask += c;
    }
    const QString blank = sections.size() >= 3 && !sections[2].isEmpty() ? sections[2].left(1) : QStringLiteral("_");
    return mask + ';' + blank;
}

FieldLink::FieldLink(Table& table, std::string_view column, QObject* parent)
    : QObject(parent), table_(table), column_(table.columnIndex(column)) {
    table_.attach(this);
}

FieldLink::~FieldLink() { table_.detach(this); }

void FieldLink::bind(QLineEdit* edit, int entryLimit) {
    edit_ = edit;
    if (column_ >= 0) {
        const ColumnDef& c = table_.column(column_);
        edit->setInputMask(inputMaskFor(c.editMask));
        if (c.type == ColumnType::Text) edit->setMaxLength(entryLimit > 0 ? entryLimit : c.width);
        fitLineEdit(*edit, widestValue(c, std::min(entryLimit > 0 ? entryLimit : c.width, kEditCharacters)));
    }
    connect(edit, &QLineEdit::textEdited, this, [this] { startTyping(); });
    connect(edit, &QLineEdit::returnPressed, this, [this] { commit(); });
    edit->installEventFilter(this);
    show();
}

void FieldLink::bind(QComboBox* box) {
    box_ = box;
    if (box->isEditable()) {
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { startTyping(); });
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { commit(); });
    }
    box->installEventFilter(this);
    // A choice from a drop-down list is stored at once; one from the list of
    // a box that takes typing is what the user entered, handed over when
    // the box is left like typed text.
    connect(box, &QComboBox::textActivated, this, [this] {
        if (box_->isEditable()) return startTyping();
        pending_ = true;
        commit();
    });
    show();
}

void FieldLink::bind(QButtonGroup* group, std::vector<std::string> values) {
    group_ = group;
    groupValues_ = std::move(values);
    connect(group, &QButtonGroup::idClicked, this, [this] {
        pending_ = true;
        commit();
    });
    for (QAbstractButton* b : group->buttons()) b->installEventFilter(this);
    show();
}

// Leaving a control hands its text over whether or not it fits the mask, so
// that a half-typed date reaches the rule that judges it. The window losing
// the focus, or a popup opening, is no leaving.
bool FieldLink::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    if (group_) {
        const auto* next = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (next && next->group() == group_) return false;  // moving within the group
    }
    emit left(commit());
    return false;
}

QString FieldLink::enteredText() const {
    if (edit_) {
        if (edit_->inputMask().isEmpty()) return edit_->text();
        QString text = edit_->displayText();
        const QString mask = edit_->inputMask();
        const QChar blank = mask.section(';', -1).isEmpty() ? QChar(' ') : mask.section(';', -1).at(0);
        return text.replace(blank, ' ');
    }
    if (box_) return box_->currentText();
    if (group_) {
        const int id = group_->checkedId();
        return id >= 0 && id < int(groupValues_.size()) ? codec::toQString(groupValues_[std::size_t(id)]) : QString();
    }
    return {};
}

// The first keystroke puts the record into edit, as a data-aware control
// does, so that leaving the record takes the typed text with it.
void FieldLink::startTyping() {
    if (pending_) return;
    pending_ = true;
    writing_ = true;
    const Status s = table_.edit();
    writing_ = false;
    if (s.isFailed()) emit operationFailed(QString::fromStdString(s.message()));
}

// While the text is handed over the control keeps it: a refused text stays
// where the user typed it.
Status FieldLink::write(const std::string& cp1251) {
    if (column_ < 0) return Status::failed("Нет такого поля.");
    writing_ = true;
    Status s = table_.edit();
    if (s.ok()) s = table_.setText(column_, cp1251);
    writing_ = false;
    return s;
}

bool FieldLink::commit() {
    if (!pending_ || showing_) return true;
    const Status s = write(codec::fromQString(enteredText()));
    if (s.ok()) {
        pending_ = false;
        show();
    } else if (s.isFailed()) {
        emit operationFailed(QString::fromStdString(s.message()));
    }
    return s.ok();
}

Status FieldLink::flushInput(Table&) {
    if (!pending_) return Status::done();
    const Status s = write(codec::fromQString(enteredText()));
    if (s.ok()) {
        pending_ = false;
        show();
    }
    return s;
}

void FieldLink::show() {
    const QString text = column_ < 0 ? QString() : codec::toQString(table_.text(column_, TextForm::Edit));
    const bool editable = table_.canModify() && column_ >= 0 && !table_.column(column_).calculated;
    showing_ = true;
    if (edit_) {
        edit_->setText(text);
        edit_->setReadOnly(!editable);
    }
    if (box_) {
        const int at = box_->findText(text);
        if (box_->isEditable()) box_->setEditText(text);
        else box_->setCurrentIndex(at);
        box_->setEnabled(editable);
    }
    if (group_) {
        const std::string value = column_ < 0 ? std::string() : table_.text(column_);
        int id = -1;
        for (std::size_t i = 0; i < groupValues_.size(); ++i)
            if (groupValues_[i] == value) id = int(i);
        const bool exclusive = group_->exclusive();
        group_->setExclusive(false);
        for (QAbstractButton* b : group_->buttons()) {
            b->setChecked(group_->id(b) == id);
            b->setEnabled(editable);
        }
        group_->setExclusive(exclusive);
    }
    showing_ = false;
}

void FieldLink::tableChanged(Table&, Change change, int column) {
    if (writing_ || (change == Change::Field && column != column_)) return;
    // A record change drops input that was never handed over.
    if (change != Change::Field) pending_ = false;
    show();
}

}  // namespace ambrel::dataset
