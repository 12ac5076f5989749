// The program's help: a Russian text of its own, shown in a window of its
// own at the topic asked for.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace veskor {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // parent: the window that the help belongs to.
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the topic in front of the window that asks for it. A modal
    // dialog blocks every window but its own, so help asked for from one is
    // shown as that dialog's window until the dialog closes.
    void showTopic(int context);

    // The topic now shown.
    QString topic() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void belongTo(QWidget* parent);

    QTextBrowser* browser_;
    QWidget* owner_;
};

}  // namespace veskor
