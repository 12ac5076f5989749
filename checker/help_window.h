// The program's help: a Russian text of its own, shown in a window of its
// own at the topic asked for.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace veskor {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void showTopic(int context);

    // The topic now shown.
    QString topic() const;

private:
    QTextBrowser* browser_;
};

}  // namespace veskor
