// The page "Общие сведения": the payer's particulars and the values new
// documents take, bound to the payer's one record. The pack number takes
// digits only; the rate is entered through a mask of two digits, a comma
// and two digits; the hiring date has the date picker on its button.
#pragma once

#include <QObject>

#include "field_panel.h"

class QLineEdit;

namespace ambrel::cards {
class ButtonEdit;
class DatePicker;
}  // namespace ambrel::cards

namespace ambrel::app {

inline constexpr char kRateMask[] = "!99,99;1;_";

class PayerPage : public QObject {
    Q_OBJECT
public:
    PayerPage(QWidget& page, cards::DatePicker& picker, QObject* parent = nullptr);

    void bind(dataset::Table* payer);
    dataset::Table* table() const { return fields_.table(); }

signals:
    void operationFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickHiringDate();

    FieldPanel fields_;
    cards::DatePicker& picker_;
    QLineEdit* packNumber_;
    QLineEdit* rate_;
    cards::ButtonEdit* hiringDate_;
};

}  // namespace ambrel::app
