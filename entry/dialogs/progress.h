// The progress window of long operations (document control passes, the
// import): a bar that moves on a 500 ms timer while the main window is
// disabled, so that no other command can start. Hiding it enables the main
// window again and ends the first-run offer.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QProgressBar;

namespace Ui {
class ProgressWindow;
}

namespace ambrel::dialogs {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;
    QProgressBar* bar() const;
    void step();  // one step on, from the start again past the end

private:
    std::unique_ptr<Ui::ProgressWindow> ui_;
};

class Progress {
public:
    // mainWindow is disabled while the window is shown and pages hidden;
    // clearFirstRun runs whenever the window is hidden.
    Progress(QWidget& mainWindow, QWidget* pages, std::function<void()> clearFirstRun);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The window with the operation's text as its caption; a second call
    // while it is shown only changes the caption.
    void show(const QString& text);
    // Safe to call when nothing is shown.
    void hide();

    ProgressWindow* window() const { return window_; }
    QTimer& timer() { return timer_; }

private:
    QWidget& main_;
    QPointer<QWidget> pages_;
    std::function<void()> clearFirstRun_;
    QTimer timer_;
    QPointer<ProgressWindow> window_;
};

// Shows the progress window for its lifetime: however the operation ends,
// a return or an exception, the main window is enabled again.
class ProgressScope {
public:
    ProgressScope(Progress& progress, const QString& text) : progress_(progress) { progress_.show(text); }
    ~ProgressScope() { progress_.hide(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress& progress_;
};

}  // namespace ambrel::dialogs
