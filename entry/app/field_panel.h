// Binds the edits of a panel that name a column (the dynamic property
// "field") to the current record of one table, through field links. A text
// the column refuses keeps the user in its edit.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QWidget;

namespace ambrel::dataset {
class FieldLink;
class Table;
}  // namespace ambrel::dataset

namespace ambrel::app {

inline constexpr char kFieldProperty[] = "field";

class FieldPanel : public QObject {
    Q_OBJECT
public:
    explicit FieldPanel(QWidget& panel, QObject* parent = nullptr);
    ~FieldPanel() override;

    // Shows the table's current record; nullptr unbinds.
    void bind(dataset::Table* table);
    dataset::Table* table() const { return table_; }

signals:
    void operationFailed(const QString& message);

private:
    QPointer<QWidget> panel_;
    dataset::Table* table_ = nullptr;
    std::vector<std::unique_ptr<dataset::FieldLink>> links_;
};

}  // namespace ambrel::app
