// The dialog "Параметры": the names printed under the signatures, the tool
// bar's look and the print scale. It shows what the settings file holds and
// writes back only on "OK", and only what the user changed in it: another
// copy of the program may have saved the other keys meanwhile.
#pragma once

#include "settings.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ParamDialog;
}

namespace veskor {

class ParamDialog : public QDialog {
    Q_OBJECT
public:
    ParamDialog(QString settingsFile, QWidget* parent = nullptr);
    ~ParamDialog() override;

    // Puts the file's values into the controls, undoing unsaved changes.
    // Returns why the file could not be read, in the user's words; empty
    // when it was read or is missing.
    QString loadSettings();

    // The state of "Не выделять кнопки" as the controls show it.
    bool flatButtons() const;

    void done(int result) override;

signals:
    void helpRequested(int context);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ParamSettings shown() const;

    std::unique_ptr<Ui::ParamDialog> ui_;
    QString settingsFile_;
    ParamSettings loaded_;  // what the controls showed when the file was loaded into them
};

}  // namespace veskor
