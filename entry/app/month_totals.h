// The box "ИТОГО" of the ПУ-3 page: the sums of payments, benefits and
// contributions over the month rows of the current ПУ-3, kept up to date as
// the rows change.
#pragma once

#include <QObject>
#include <array>

#include "dataset/table.h"

class QLabel;

namespace ambrel::app {

class MonthTotals : public QObject, public dataset::TableObserver {
    Q_OBJECT
public:
    MonthTotals(std::array<QLabel*, 3> labels, QObject* parent = nullptr);
    ~MonthTotals() override;

    // The month rows' table (the one the month view shows); nullptr shows
    // nothing.
    void bind(dataset::Table* months);

    void tableChanged(dataset::Table& table, Change change, int column) override;

private:
    void show();

    std::array<QLabel*, 3> labels_;
    dataset::Table* months_ = nullptr;
};

}  // namespace ambrel::app
