// The picker of the register of insured persons, which also serves the
// activity kinds: a grid of the reference's rows with incremental search by
// typing (by insurance number or surname, or by activity code), several
// persons at once, deleting a person, and the persons without a number. One
// picker lives as long as the program; its mode, search column and the
// state of "without a number" carry over from one showing to the next.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "dataset/status.h"

class QTableView;

namespace Ui {
class RegisterPicker;
}

namespace ambrel::dataset {
class Table;
class TableModel;
}  // namespace ambrel::dataset

namespace ambrel::dialogs {

class RegisterPicker : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Person, Activity };

    explicit RegisterPicker(QWidget* parent = nullptr);
    ~RegisterPicker() override;

    // Shows the rows of the reference modally: the register (TableZMAN) in
    // person mode, the activity kinds (TableVIDD) in activity mode. True when
    // the user chose ("Выбрать", Enter or a double click).
    bool run(Mode mode, dataset::Table& reference);

    Mode mode() const { return mode_; }
    // 0: the insurance number (the activity code), 1: the surname.
    int searchColumn() const { return searchColumn_; }
    QString searchText() const;
    // The rows the user selected at the last choice, as places in the
    // reference's view, in the view's order.
    const std::vector<int>& selectedRows() const { return selected_; }
    QTableView* grid() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void type(char cp1251);
    void backspace();
    void deleteRow();
    void showWithoutNumber(bool on);
    void sizeColumns();

    std::unique_ptr<Ui::RegisterPicker> ui_;
    std::unique_ptr<dataset::TableModel> model_;
    dataset::Table* reference_ = nullptr;
    Mode mode_ = Mode::Person;
    int searchColumn_ = 0;
    std::string search_;  // Windows-1251
    std::vector<int> selected_;
};

// Copies the register's current person into the target's current record:
// CNZL, CFZL, CIZL and COZL, through the target's input rules. A target
// without one of them gets the table's refusal, not a silent skip.
dataset::Status copyPerson(const dataset::Table& persons, dataset::Table& target);

// The ellipsis buttons of the person fields and columns. Nothing happens on
// a target that cannot be changed. A ПУ-1 target gets the person's number
// and names in its certificate fields; any other target gets the chosen
// persons, the first into its current record and each further one into a
// record inserted after it.
dataset::Status pickPersons(RegisterPicker& picker, dataset::Table& persons, dataset::Table& target);

// The ellipsis button of the activity column of the service rows.
dataset::Status pickActivity(RegisterPicker& picker, dataset::Table& activities, dataset::Table& target);

}  // namespace ambrel::dialogs
