/*
 * Wraps the generated form of four check boxes. options() reads their states and setOptions()
 * writes them. run() takes a copy before showing the dialog and writes it back unless the dialog
 * was accepted.
 */
#include "options_dialog.h"

#include "ui_options_dialog.h"

namespace ambrel::settings {

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::OptionsDialog>()) {
    // setupUi must run before anything reads ui_, since it creates the check boxes.
    ui_->setupUi(this);
    // A title with the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

OptionsDialog::~OptionsDialog() = default;

Options OptionsDialog::options() const {
    return {ui_->CheckBoxEdit->isChecked(), ui_->CheckBoxTabEnter->isChecked(), ui_->CheckBoxButFlat->isChecked(),
            ui_->CheckBoxNotShowErr->isChecked()};
}

void OptionsDialog::setOptions(const Options& options) {
    ui_->CheckBoxEdit->setChecked(options.editMode);
    ui_->CheckBoxTabEnter->setChecked(options.enterMoves);
    ui_->CheckBoxButFlat->setChecked(options.flatButtons);
    ui_->CheckBoxNotShowErr->setChecked(options.hideGridErrors);
}

bool OptionsDialog::run() {
    // The boxes change as the user clicks them, so their states must be copied before exec to be
    // restorable.
    const Options opened = options();
    ui_->ButtonOk->setFocus();
    const bool accepted = exec() == QDialog::Accepted;
    // Any result other than Accepted (Cancel, Esc or the close box) restores the opening states.
    if (!accepted) setOptions(opened);
    return accepted;
}

QCheckBox* OptionsDialog::editModeBox() const { return ui_->CheckBoxEdit; }
QCheckBox* OptionsDialog::enterMovesBox() const { return ui_->CheckBoxTabEnter; }
QCheckBox* OptionsDialog::flatButtonsBox() const { return ui_->CheckBoxButFlat; }
QCheckBox* OptionsDialog::hideGridErrorsBox() const { return ui_->CheckBoxNotShowErr; }

}  // namespace ambrel::settings
