/*
 * Progress creates one ProgressWindow on demand in show and deletes it in hide. A QPointer tracks
 * it, so the timer's tick and a second hide find it gone. The 500 ms timer moves the bar one step
 * per tick, and hide fills the bar before it stops the timer and enables the main window.
 */
#include "progress.h"

#include <QProgressBar>

#include "ui_progress_window.h"

namespace ambrel::dialogs {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::ProgressWindow>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormProgress"));
}

ProgressWindow::~ProgressWindow() = default;

QProgressBar* ProgressWindow::bar() const { return ui_->ProgressBar1; }

void ProgressWindow::step() {
    QProgressBar& bar = *ui_->ProgressBar1;
    // At the maximum the bar starts over at the minimum, so it keeps moving however long the
    // operation lasts.
    bar.setValue(bar.value() >= bar.maximum() ? bar.minimum() : bar.value() + 1);
}

Progress::Progress(QWidget& mainWindow, QWidget* pages, std::function<void()> clearFirstRun)
    : main_(mainWindow), pages_(pages), clearFirstRun_(std::move(clearFirstRun)) {
    timer_.setInterval(500);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (window_) window_->step();
    });
}

Progress::~Progress() { delete window_.data(); }

void Progress::show(const QString& text) {
    if (!window_) window_ = new ProgressWindow(&main_);
    window_->setWindowTitle(text);
    window_->show();
    const QRect frame = main_.frameGeometry();
    window_->move(frame.center() - window_->rect().center());
    if (pages_) pages_->hide();
    main_.setEnabled(false);
    // A window of its own stays usable while its parent is disabled.
    window_->setEnabled(true);
    timer_.start();
}

void Progress::hide() {
    if (window_) window_->bar()->setValue(window_->bar()->maximum());
    timer_.stop();
    if (clearFirstRun_) clearFirstRun_();
    main_.setEnabled(true);
    if (pages_) pages_->show();
    // The QPointer turns null once the window is deleted, so a later hide deletes nothing and the
    // next show builds a new window.
    delete window_.data();
}

}  // namespace ambrel::dialogs
