/*
 * Shows a help file in a dialog whose text browser fills it. showContents loads a readable local
 * file, scrolls to its "contents" anchor and raises the dialog. It returns false, showing nothing,
 * when the path is not a readable file.
 */
#include "help_window.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ambrel::app {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("Справка"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(720, 560);
}

bool HelpWindow::showContents(const std::filesystem::path& file) {
    const QFileInfo info(QString::fromStdString(file.string()));
    if (!info.isFile() || !info.isReadable()) return false;
    browser_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    browser_->scrollToAnchor(QStringLiteral("contents"));
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace ambrel::app
