// The dialog "Параметры" with the four options of the program. While the
// program runs its check boxes are where the options live: what depends on
// an option reads them here. Cancelling the dialog (its button, Esc or the
// close box) puts back the states it had when it was opened.
#pragma once

#include <QDialog>

#include <memory>

#include "settings_file.h"

namespace Ui {
class OptionsDialog;
}

class QCheckBox;

namespace ambrel::settings {

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent = nullptr);
    ~OptionsDialog() override;

    Options options() const;
    void setOptions(const Options& options);

    // Shows the dialog modally; true when it was closed with "OK".
    bool run();

    QCheckBox* editModeBox() const;
    QCheckBox* enterMovesBox() const;
    QCheckBox* flatButtonsBox() const;
    QCheckBox* hideGridErrorsBox() const;

private:
    std::unique_ptr<Ui::OptionsDialog> ui_;
};

}  // namespace ambrel::settings
