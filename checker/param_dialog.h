// The dialog "Параметры": the names printed under the signatures, the tool
// bar's look and the print scale. It shows what the settings file holds and
// writes it back only on "OK".
#pragma once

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
    std::unique_ptr<Ui::ParamDialog> ui_;
    QString settingsFile_;
};

}  // namespace veskor
