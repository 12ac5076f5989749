/*
 * Turns Ctrl+Shift+Up or Down into coding or decoding the ПУ-3 insurance number of the current
 * record, inside an event filter on a field or a grid. eventFilter reads the key through codingKey
 * and, in a grid, checks that the current cell is the number's. code first hands any text typed
 * into a line edit to the record, then applyCoding puts the record into edit and writes back the
 * library's result. A failure is reported through operationFailed rather than returned, and the
 * key is taken either way.
 */
#include "coding_keys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>

#include "codec/cp1251_qt.h"
#include "dataset_widgets/table_model.h"
#include "nortak.h"
#include "tables/columns.h"

namespace ambrel::pick_lists {

namespace {

constexpr tables::Column kNumber = tables::col::CNZL;

// The grid's current cell is the insurance number's.
bool atNumber(const QAbstractItemView& grid) {
    // A grid whose model is not a dataset::TableModel gives -1, so the key goes on to the grid.
    const auto* model = qobject_cast<const dataset::TableModel*>(grid.model());
    const int column = model ? model->tableColumn(grid.currentIndex().column()) : -1;
    return column >= 0 && model->table().column(column).name == kNumber;
}

}  // namespace

std::optional<Coding> codingKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    // Only these two bits are tested, so another modifier held as well, such as Alt, does not stop
    // the coding.
    if ((key.modifiers() & both) != both) return std::nullopt;
    if (key.key() == Qt::Key_Up) return Coding::Code;
    if (key.key() == Qt::Key_Down) return Coding::Decode;
    return std::nullopt;
}

dataset::Status applyCoding(dataset::Table& documents, Coding coding) {
    // When the record cannot go into edit, the number is neither read nor changed.
    if (dataset::Status s = documents.edit(); !s.ok()) return s;
    const std::string number = documents.text(kNumber);
    // The library's answer lives until its next call: copied at once.
    const std::string result = coding == Coding::Code ? CodeLn(number.c_str()) : DecodeLn(number.c_str());
    return documents.setValue(kNumber, dataset::Value::text(result));
}

CodingKeys::CodingKeys(QWidget* control, std::function<dataset::Table*()> documents)
    : QObject(control), documents_(std::move(documents)) {
    // The control is the filter's parent, so Qt destroys the filter together with the control.
    control->installEventFilter(this);
}

bool CodingKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto coding = codingKey(*static_cast<QKeyEvent*>(event));
    auto* control = qobject_cast<QWidget*>(watched);
    dataset::Table* documents = documents_ ? documents_() : nullptr;
    // Not a coding key, not a widget, or no ПУ-3 table at the moment: the control handles the key
    // as usual.
    if (!coding || !control || !documents) return false;
    auto* grid = qobject_cast<QAbstractItemView*>(control);
    if (grid && !atNumber(*grid)) return false;
    const QModelIndex cell = grid ? grid->currentIndex() : QModelIndex();
    // For a line edit the index is invalid, and these values go unused because grid is null.
    const int row = cell.row(), column = cell.column();
    if (const dataset::Status s = code(control, *documents, *coding); s.isFailed())
        emit operationFailed(QString::fromStdString(s.message()));
    // The record's edit rebuilds the grid's rows: the cell stays current.
    if (grid && grid->model()) grid->setCurrentIndex(grid->model()->index(row, column));
    // The key is taken even when coding failed, so the control never acts on it as well.
    return true;
}

dataset::Status CodingKeys::code(QWidget* control, dataset::Table& documents, Coding coding) {
    if (auto* field = qobject_cast<QLineEdit*>(control); field && field->isModified()) {
        if (dataset::Status s = documents.edit(); !s.ok()) return s;
        if (dataset::Status s = documents.setText(kNumber, codec::fromQString(field->text())); !s.ok())
            return s;
        // Cleared so that a second key press codes the stored result rather than copying the old
        // typed text over it again.
        field->setModified(false);
    }
    return applyCoding(documents, coding);
}

}  // namespace ambrel::pick_lists
