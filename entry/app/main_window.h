// The main window of the data-entry program: start-up of the window (data
// folders, activity kinds, first run), activation that opens the tables and
// offers to load the earlier version's data, and closing with the save
// question. It is the data module's frontend: message boxes, status bar and
// the operational-control switch. Pages, menus and tools are built on it.
#pragma once

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>

#include "data_module/data_module.h"
#include "data_module/frontend.h"

class QAction;
class QLabel;

namespace ambrel::app {

class MainWindow : public QMainWindow, public data_module::Frontend {
    Q_OBJECT
public:
    using MessageBoxes = std::function<data_module::Answer(QWidget* parent, const data_module::Message&)>;

    // dataFolder holds the tables (the working folder); programFolder is the
    // executable's, where the checking program and the help live. Message
    // boxes are the program's own unless given.
    MainWindow(std::filesystem::path dataFolder, std::filesystem::path programFolder, MessageBoxes messageBoxes = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    data_module::DataModule& data() { return *data_; }
    const std::filesystem::path& appDir() const { return appDir_; }
    // The checking program, beside this program's executable.
    std::filesystem::path checkerProgram() const { return appDir_ / "veskor"; }

    // None of the table files existed when the window was created; a
    // finished import of the earlier version's data ends it.
    bool firstRun() const { return firstRun_; }
    void setFirstRun(bool on) { firstRun_ = on; }

    // Opens the tables when they are closed: at the first activation, and
    // after a switch of the no-personal-number mode has closed them.
    void activate();
    // Shown, restored and put in front, when a second start asks for it.
    void bringToFront();
    // Opening the tables failed: the program is ending, closing asks nothing.
    bool terminating() const { return terminating_; }

    // The tool button "Оперативный контроль" (a checkable action).
    QAction* operationalControlAction() const { return operationalControl_; }

    // Frontend of the data module.
    data_module::Answer ask(const data_module::Message& message) override;
    void setStatusText(int panel, const std::string& utf8) override;
    bool operationalControl() const override;
    void setOperationalControl(bool down) override;

signals:
    // The tables could not be opened; the program ends.
    void terminationRequested();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void prepareDataFolder();
    bool openTables();
    void offerEarlierData();
    void reportFailure(const std::string& utf8);

    std::filesystem::path appDir_;
    MessageBoxes messageBoxes_;
    std::unique_ptr<data_module::DataModule> data_;
    QLabel* statusPanels_[4] = {};
    QAction* operationalControl_ = nullptr;
    bool firstRun_ = false;
    bool activating_ = false;
    bool terminating_ = false;
};

}  // namespace ambrel::app
