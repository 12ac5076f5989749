// The number coding keys of the ПУ-3 insurance number: Ctrl+Shift+Up codes
// the number with the library's code alphabet, Ctrl+Shift+Down decodes it.
// The result is stored as the library gives it, past the number input rule,
// in either mode.
#pragma once

#include <QObject>

#include <functional>
#include <optional>

#include "dataset/table.h"

class QKeyEvent;
class QWidget;

namespace ambrel::pick_lists {

enum class Coding { Code, Decode };

// The coding a key asks for: an arrow up or down with both Ctrl and Shift held.
std::optional<Coding> codingKey(const QKeyEvent& key);

// Puts the current ПУ-3 into edit and replaces its insurance number by the
// number coded or decoded.
dataset::Status applyCoding(dataset::Table& documents, Coding coding);

// Serves the keys in a control: the insurance-number field of the ПУ-3 card
// (a number typed there goes through its input rule first, as leaving the
// field would hand it over), or a grid of ПУ-3 documents while its current
// cell is the insurance number's.
class CodingKeys : public QObject {
    Q_OBJECT
public:
    // documents gives the ПУ-3 table the control shows at the time.
    CodingKeys(QWidget* control, std::function<dataset::Table*()> documents);

signals:
    void operationFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    dataset::Status code(QWidget* control, dataset::Table& documents, Coding coding);

    std::function<dataset::Table*()> documents_;
};

}  // namespace ambrel::pick_lists
