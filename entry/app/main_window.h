// The main window of the data-entry program. It starts the program's data
// folder, opens the tables when it is first activated (offering to load the
// earlier version's data) and asks the save question when it closes; it
// shows the five pages (the payer, the archive's packs, ПУ-1, ПУ-2, ПУ-3)
// with their grids and cards, the tool bar, menus and status bar; it
// switches between the working set and the archive and in and out of the
// no-personal-number mode, and keeps the tools, the navigator and the
// current grid and column in step with what the user works in. It is the
// data module's frontend and a dispatcher: the rules live in the data
// module and in the units each command calls.
#pragma once

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "data_module/data_module.h"
#include "data_module/frontend.h"
#include "settings/settings.h"
#include "tool_set.h"

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace Ui {
class AmbrelMainWindow;
}

namespace ambrel::cards {
class DatePicker;
class DocumentCard;
class Pu1Card;
class Pu2Card;
class Pu3Card;
}  // namespace ambrel::cards

namespace ambrel::checks {
class Findings;
}

namespace ambrel::field_checks {
class OperationalControl;
}

namespace ambrel::dialogs {
class FormedPacksWindow;
class MakeDocumentsDialog;
class Progress;
class RegisterPicker;
struct ControlPassOutcome;
}  // namespace ambrel::dialogs

namespace ambrel::pack_writer {
struct ErroneousDocuments;
struct FormChoice;
}  // namespace ambrel::pack_writer

namespace ambrel::imports {
enum class DbfRun;
}  // namespace ambrel::imports

namespace ambrel::app {

class ArchivePage;
class CheckCommands;
class DataGrid;
class ErrorPanel;
class FieldPanel;
class HelpWindow;
class MonthTotals;
class PayerPage;
class RegisterMenu;
class SearchTools;

// The data grids of the window.
enum class GridId { PU1, PU2, Dvig, PU3, Staj, Nchsl, Pach };

class MainWindow : public QMainWindow, public data_module::Frontend, public settings::SettingsHost {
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

    // The data modes: "Обработка оперативных данных" and "Обработка архивных
    // данных" (none while the tables are being reopened), and "Ввод без
    // личных номеров".
    enum class DataMode { None, WorkingSet, Archive };
    DataMode dataMode() const { return dataMode_; }
    void showWorkingSetMode();
    void showArchiveMode();
    void setNoPersonalNumbers(bool on);
    bool noPersonalNumbers() const;

    // What the user works in.
    QTabWidget* pages() const;
    DataGrid* grid(GridId id) const;
    DataGrid* currentGrid() const { return currentGrid_; }
    // Makes a grid current as entering it does, without moving the focus.
    void setCurrentGrid(DataGrid* grid);
    // The logical field of the selected column of the current grid; -1 when
    // it shows none.
    int currentColumn() const { return currentColumn_; }
    RecordNavigator* navigator() const { return navigator_; }
    const Tools& tools() const { return tools_; }
    QLineEdit* quickSearch() const { return quickSearch_; }
    cards::Pu1Card* pu1Card() const;
    cards::Pu2Card* pu2Card() const;
    cards::Pu3Card* pu3Card() const;
    bool cardMode() const { return cardMode_; }
    void setCardMode(bool on);
    dialogs::Progress& progress() { return *progress_; }
    // The findings of the checks, and the panel that lists them.
    checks::Findings& findings() { return *findings_; }
    // The field checks of operational control.
    field_checks::OperationalControl& fieldChecks() { return *fieldChecks_; }
    ErrorPanel& errorPanel() const { return *errorPanel_; }
    HelpWindow* helpWindow() const { return help_; }
    settings::Settings& settings() { return *settings_; }

    // The tool button "Оперативный контроль" (a checkable action).
    QAction* operationalControlAction() const;

    // Frontend of the data module.
    data_module::Answer ask(const data_module::Message& message) override;
    void closeErrorPanel() override;
    void setStatusText(int panel, const std::string& utf8) override;
    bool operationalControl() const override;
    void setOperationalControl(bool down) override;
    void packScrolled() override;

    // "ЗУЛ - " and the data mode, the archive's current pack when given
    // (UTF-8), and the no-personal-number mode.
    void showCaption(const std::string& packPart = {});
    // A failure is shown in an error box.
    void report(const dataset::Status& status);
    // What the user is to be told, when there is anything, in an
    // information box.
    void inform(const std::string& utf8);

    // What the settings reach.
    void setRecalculationVisible(bool visible) override;
    void setRegisterClearingVisible(bool visible) override;
    void showDataMode(bool archive) override;
    void setActivePage(int page) override;
    void selectNextPage() override;
    void setToolsFlat(bool flat) override;
    int activePage() const override;
    bool archiveShown() const override;

signals:
    // The tables could not be opened; the program ends.
    void terminationRequested();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window.
    void setUpTools();
    void setUpGrids();
    void setUpCards();
    void setUpCommands();
    void setUpOperationalControl();
    void setUpSearch();
    DataGrid* queryTarget();
    void command(const std::function<void()>& action);
    // Start and end.
    void prepareDataFolder();
    bool openTables();
    void offerEarlierData();
    void loadSettings(settings::Load what);
    void saveSettings();
    void reportFailure(const std::string& utf8);
    // Modes and views.
    void bindViews();
    void showModeChecks();
    void showPersonalNumber(bool shown);
    // Pages, grids and columns.
    void pageChanged();
    void showPage(int page);
    void showPacksPage(bool shown);
    void enterGrid(DataGrid* grid);
    void enterColumn(DataGrid* grid, int tableColumn);
    int logicalField(const DataGrid* grid, int tableColumn) const;
    void showRecordStatus(const dataset::Table& table);
    void showRecordCount();
    void clearFilterPanel();
    // Commands.
    void startChecker();
    void showHelp();
    void pickPersons(dataset::Table* target);
    void pickActivity(dataset::Table* target);
    void recalculate();
    bool enterMovesFocus() const;
    // "Формирование электронных документов".
    void makeElectronicDocuments();
    dialogs::ControlPassOutcome runControlPass(const pack_writer::FormChoice& forms,
                                               pack_writer::ErroneousDocuments& erroneous);
    // The imports (import_commands.cpp).
    void importFromDbf(imports::DbfRun run);
    void importFromText();

    std::unique_ptr<Ui::AmbrelMainWindow> ui_;
    std::filesystem::path appDir_;
    MessageBoxes messageBoxes_;
    std::unique_ptr<data_module::DataModule> data_;
    std::unique_ptr<checks::Findings> findings_;
    std::unique_ptr<field_checks::OperationalControl> fieldChecks_;
    QLabel* statusPanels_[4] = {};
    RecordNavigator* navigator_ = nullptr;
    QLineEdit* quickSearch_ = nullptr;
    Tools tools_;
    cards::DatePicker* datePicker_ = nullptr;
    dialogs::RegisterPicker* registerPicker_ = nullptr;
    dialogs::MakeDocumentsDialog* formDoc_ = nullptr;
    dialogs::FormedPacksWindow* formInfPach_ = nullptr;
    std::unique_ptr<dialogs::Progress> progress_;
    std::unique_ptr<settings::Settings> settings_;
    HelpWindow* help_ = nullptr;
    PayerPage* payer_ = nullptr;
    FieldPanel* pu1Summary_ = nullptr;
    MonthTotals* totals_ = nullptr;
    ErrorPanel* errorPanel_ = nullptr;
    std::unique_ptr<CheckCommands> checkCommands_;
    ArchivePage* archivePage_ = nullptr;
    std::unique_ptr<RegisterMenu> registerMenu_;
    SearchTools* search_ = nullptr;
    DataGrid* currentGrid_ = nullptr;
    int currentColumn_ = -1;
    DataMode dataMode_ = DataMode::None;
    bool cardMode_ = false;
    bool firstRun_ = false;
    bool activating_ = false;
    bool terminating_ = false;
};

}  // namespace ambrel::app
