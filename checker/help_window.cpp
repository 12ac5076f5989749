#include "help_window.h"

#include <QApplication>
#include <QEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

static void initHelpResource() {
    // The text is compiled into the program's unit library.
    Q_INIT_RESOURCE(help);
}

namespace veskor {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)), owner_(parent) {
    initHelpResource();
    setWindowTitle(QStringLiteral("Справка"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 480);
}

void HelpWindow::showTopic(int context) {
    QWidget* modal = QApplication::activeModalWidget();
    belongTo(modal && modal != this ? modal : owner_);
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

// A window whose parent is a modal dialog is not blocked by it and is kept
// in front of it; the help stays open where it is.
void HelpWindow::belongTo(QWidget* parent) {
    QWidget* previous = parentWidget();
    if (previous == parent) return;
    if (previous && previous != owner_) previous->removeEventFilter(this);
    const bool shown = isVisible();
    const QRect place = geometry();
    setParent(parent, windowFlags());
    setGeometry(place);
    if (parent && parent != owner_) parent->installEventFilter(this);
    if (shown) show();
}

// The dialog closing gives the help back to the window it belongs to.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && parentWidget() != owner_ && event->type() == QEvent::Hide) belongTo(owner_);
    return QDialog::eventFilter(watched, event);
}

}  // namespace veskor
