#include "payer_page.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "cards/button_edit.h"
#include "cards/date_picker.h"
#include "dataset/table.h"
#include "dataset_widgets/field_link.h"
#include "tables/columns.h"

namespace ambrel::app {

PayerPage::PayerPage(QWidget& page, cards::DatePicker& picker, QObject* parent)
    : QObject(parent),
      fields_(page),
      picker_(picker),
      packNumber_(page.findChild<QLineEdit*>(QStringLiteral("ONoPach"))),
      rate_(page.findChild<QLineEdit*>(QStringLiteral("PERCENT"))),
      hiringDate_(page.findChild<cards::ButtonEdit*>(QStringLiteral("DBEditDPR"))) {
    Q_ASSERT(packNumber_ && rate_ && hiringDate_);
    connect(&fields_, &FieldPanel::operationFailed, this, &PayerPage::operationFailed);
    packNumber_->installEventFilter(this);
    rate_->installEventFilter(this);
    connect(hiringDate_, &cards::ButtonEdit::buttonClicked, this, &PayerPage::pickHiringDate);
}

void PayerPage::bind(dataset::Table* payer) { fields_.bind(payer); }

bool PayerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == packNumber_ && event->type() == QEvent::KeyPress) {
        // Digits only; keys that type no character (Backspace, Enter, Esc,
        // Tab, the Ctrl shortcuts) keep their work.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool typing = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typing && text.size() == 1 && text[0].isPrint() && !text[0].isDigit()) return true;
    }
    if (watched == rate_ && event->type() == QEvent::FocusIn && rate_->inputMask().isEmpty()) {
        // The rate as the mask holds it: the whole part right-aligned in
        // two places, then the two decimals.
        const QString shown = rate_->text();
        const QString whole = shown.section(',', 0, 0).right(2).rightJustified(2, ' ');
        const QString decimals = shown.section(',', 1, 1).leftJustified(2, '0').left(2);
        rate_->setInputMask(dataset::inputMaskFor(kRateMask));
        rate_->setText(shown.isEmpty() ? QString() : whole + ',' + decimals);
    }
    return false;
}

void PayerPage::pickHiringDate() {
    dataset::Table* payer = fields_.table();
    if (!payer) return;
    const dataset::Status s = cards::pickDate(picker_, *hiringDate_, *payer, payer->columnIndex(tables::col::DPRI));
    if (s.isFailed()) emit operationFailed(QString::fromStdString(s.message()));
}

}  // namespace ambrel::app
