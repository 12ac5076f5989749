// The about box of "О программе".
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class AboutBox;
}

namespace ambrel::dialogs {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    ~AboutBox() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::AboutBox> ui_;
};

}  // namespace ambrel::dialogs
