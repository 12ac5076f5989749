#include "record_navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ambrel::app {
namespace {

struct ButtonLook {
    const char* glyph;
    const char* hint;
};

// In the order of the bits of RecordNavigator::Button.
constexpr std::array<ButtonLook, 8> kLooks = {{
    {"|◀", "Первая запись"},
    {"◀", "Предыдущая запись"},
    {"▶", "Следующая запись"},
    {"▶|", "Последняя запись"},
    {"+", "Вставить запись"},
    {"−", "Удалить запись"},
    {"✔", "Сохранить изменения"},
    {"✖", "Отменить изменения"},
}};

int indexOf(RecordNavigator::Button which) {
    int i = 0;
    for (int bit = which; bit > 1; bit >>= 1) ++i;
    return i;
}

}  // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        b->setToolTip(QString::fromUtf8(kLooks[i].hint));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);  // the grid keeps the focus, as with a tool bar
        b->setObjectName(QStringLiteral("navigatorButton%1").arg(i));
        const auto which = static_cast<Button>(1 << i);
        connect(b, &QToolButton::clicked, this, [this, which] { press(which); });
        layout->addWidget(b);
        buttons_[i] = b;
    }
    updateButtons();
}

RecordNavigator::~RecordNavigator() {
    if (table_) table_->detach(this);
}

QToolButton* RecordNavigator::button(Button which) const { return buttons_[std::size_t(indexOf(which))]; }

void RecordNavigator::setTable(dataset::Table* table) {
    if (table == table_) return updateButtons();
    if (table_) table_->detach(this);
    table_ = table;
    if (table_) table_->attach(this);
    updateButtons();
}

void RecordNavigator::setVisibleButtons(Buttons buttons) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setVisible(buttons.testFlag(Button(1 << i)));
}

void RecordNavigator::press(Button which) {
    if (!table_ || !button(which)->isEnabled()) return;
    dataset::Table& t = *table_;
    dataset::Status s;
    switch (which) {
        case First: s = t.first(); break;
        case Prior: s = t.prior(); break;
        case Next: s = t.next(); break;
        case Last: s = t.last(); break;
        case Insert: s = t.insert(); break;
        case Delete: s = t.remove(); break;
        case Post: s = t.post(); break;
        case Cancel: s = t.cancel(); break;
    }
    if (s.isFailed()) emit operationFailed(QString::fromStdString(s.message()));
    updateButtons();
}

void RecordNavigator::tableChanged(dataset::Table&, Change change, int) {
    updateButtons();
    if (change == Change::Reset) emit rowsChanged();
}

// As a data-aware navigator: moving needs somewhere to move to, changing
// needs a writable table, post and cancel a record in edit.
void RecordNavigator::updateButtons() {
    const bool open = table_ && table_->isOpen();
    const int row = open ? table_->shownCurrentRow() : -1;
    const int rows = open ? table_->shownRowCount() : 0;
    const bool editing = open && table_->editing();
    const bool writable = open && table_->canModify();
    const bool states[8] = {row > 0, row > 0, row >= 0 && row < rows - 1, row >= 0 && row < rows - 1,
                            writable, writable && rows > 0, editing, editing};
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(states[i]);
}

}  // namespace ambrel::app
