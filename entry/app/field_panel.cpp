#include "field_panel.h"

#include <QLineEdit>

#include "dataset/table.h"
#include "dataset_widgets/field_link.h"

namespace ambrel::app {

FieldPanel::FieldPanel(QWidget& panel, QObject* parent) : QObject(parent), panel_(&panel) {}

FieldPanel::~FieldPanel() = default;

void FieldPanel::bind(dataset::Table* table) {
    if (table == table_ && !links_.empty()) return;
    links_.clear();
    table_ = table;
    if (!table_ || !panel_) return;
    for (QLineEdit* edit : panel_->findChildren<QLineEdit*>()) {
        const QString field = edit->property(kFieldProperty).toString();
        if (field.isEmpty()) continue;
        auto link = std::make_unique<dataset::FieldLink>(*table_, field.toStdString());
        connect(link.get(), &dataset::FieldLink::operationFailed, this, &FieldPanel::operationFailed);
        link->bind(edit);
        links_.push_back(std::move(link));
    }
}

}  // namespace ambrel::app
