#include "help_window.h"

#include <QTextBrowser>
#include <QVBoxLayout>

static void initHelpResource() {
    // The text is compiled into the program's unit library.
    Q_INIT_RESOURCE(help);
}

namespace veskor {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    initHelpResource();
    setWindowTitle(QStringLiteral("Справка"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 480);
}

void HelpWindow::showTopic(int context) {
    QUrl url(QStringLiteral("qrc:/veskor/veskor.html"));
    url.setFragment(QString::number(context));
    browser_->setSource(url);
    show();
    raise();
    activateWindow();
}

QString HelpWindow::topic() const {
    return browser_->source().fragment();
}

}  // namespace veskor
