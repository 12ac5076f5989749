// The program's help: a Russian text of its own in the folder "Doc" beside
// the executable, shown at its contents in a window of the program.
#pragma once

#include <QDialog>
#include <filesystem>

class QTextBrowser;

namespace ambrel::app {

inline constexpr char kHelpFile[] = "Doc/AMBRELZUL.html";

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the file at its contents; false when it cannot be read.
    bool showContents(const std::filesystem::path& file);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace ambrel::app
