/*
 * Shows the bound table's aggregates of SUM1, SUM2 and SUM3 in the three labels, formatted with
 * kSumFormat. The object observes the bound table and redraws the labels on every change.
 */
#include "month_totals.h"

#include <QLabel>

#include "codec/cp1251_qt.h"
#include "dataset/number_format.h"

namespace ambrel::app {
namespace {

constexpr std::array<const char*, 3> kSums = {"SUM1", "SUM2", "SUM3"};
constexpr char kSumFormat[] = "#,;;0";

}  // namespace

MonthTotals::MonthTotals(std::array<QLabel*, 3> labels, QObject* parent) : QObject(parent), labels_(labels) {}

MonthTotals::~MonthTotals() {
    if (months_) months_->detach(this);
}

void MonthTotals::bind(dataset::Table* months) {
    // Detaching the previous table first stops it from notifying this object after it is unbound.
    if (months_) months_->detach(this);
    months_ = months;
    if (months_) months_->attach(this);
    show();
}

void MonthTotals::tableChanged(dataset::Table&, Change, int) { show(); }

void MonthTotals::show() {
    for (std::size_t i = 0; i < kSums.size(); ++i) {
        // If no table is bound, the table is closed, or a sum is neither integer nor real, that
        // label is left empty.
        const dataset::Value sum = months_ && months_->isOpen() ? months_->aggregate(kSums[i]) : dataset::Value();
        QString text;
        if (sum.kind() == dataset::Value::Kind::Integer)
            text = codec::toQString(dataset::formatNumber(double(sum.asInteger()), kSumFormat));
        else if (sum.kind() == dataset::Value::Kind::Real)
            text = codec::toQString(dataset::formatNumber(sum.asReal(), kSumFormat));
        labels_[i]->setText(text);
    }
}

}  // namespace ambrel::app
