#include "field_panel.h"

#include <QApplication>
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
        // A refused text keeps the user in the edit that holds it, as on the
        // cards; a message box may have taken the activation meanwhile.
        connect(link.get(), &dataset::FieldLink::left, this, [edit = QPointer<QLineEdit>(edit)](bool handedOver) {
            if (handedOver || !edit || !edit->isVisible()) return;
            if (!edit->isActiveWindow()) QApplication::setActiveWindow(edit->window());
            edit->setFocus(Qt::OtherFocusReason);
        });
        links_.push_back(std::move(link));
    }
}

}  // namespace ambrel::app
