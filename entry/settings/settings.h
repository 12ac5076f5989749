// Loading and saving the program's settings and the options command: what
// the settings file does to the main window, which the window lets happen
// through SettingsHost. Loading everything happens when the window's
// activation opens the tables; loading the column widths alone after each
// switch between the working data and the archive; saving at close and
// before the no-personal-number mode is switched. What the user is to be
// told of the file comes back as text for the window to show.
#pragma once

#include <QPointer>
#include <QString>

#include <array>

#include "options_dialog.h"
#include "settings_file.h"

class QAbstractItemView;
class QTableView;
class QWidget;

namespace ambrel::settings {

// What the settings reach in the main window.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    // "Пересчёт" of the month amounts' page, and "Очистить" of "Справочник ЗЛ".
    virtual void setRecalculationVisible(bool visible) = 0;
    virtual void setRegisterClearingVisible(bool visible) = 0;
    // Shows the archive or the working data as the menu items
    // "Обработка архивных данных" and "Обработка оперативных данных" do.
    virtual void showDataMode(bool archive) = 0;
    // Makes a page active directly, or selects the visible page after the
    // active one as the user's page change does (its change handling runs).
    virtual void setActivePage(int page) = 0;
    virtual void selectNextPage() = 0;
    // The tool bar and the record navigator drawn flat or not.
    virtual void setToolsFlat(bool flat) = 0;
    // For saving.
    virtual int activePage() const = 0;
    virtual bool archiveShown() const = 0;
};

enum class Load { All, ColumnWidths };

// The main window's pages, of which "Пачки архива" shows only with the archive.
inline constexpr int kPageCount = 5;
inline constexpr int kArchivePacksPage = 1;

class Settings {
public:
    // The options dialog is made a child of the window, centred on it.
    Settings(QString file, SettingsHost& host, QWidget* window);

    const QString& file() const { return file_; }
    OptionsDialog& dialog() const { return *dialog_; }
    // The options as the dialog's check boxes hold them now.
    Options options() const { return dialog_->options(); }

    // The data grid that shows a view, with the widths it gives its columns
    // by default: its widths are kept in the view's section, and
    // "Быстрое редактирование" applies to it.
    void setGrid(tables::View view, QTableView* grid, DefaultWidth defaultWidth);

    // A file that is there but cannot be read gives the defaults; the first
    // load that finds it so returns what the user is to be told of it, any
    // other load nothing.
    [[nodiscard]] QString load(Load what);
    // What the user is to be told when the file was not written; nothing
    // when it was, or when it is the unreadable file the user was told of:
    // it is left as it is, since writing it would lose its keys.
    [[nodiscard]] QString save();

    // "Настройки...": the dialog, then its options applied whether it was
    // accepted or not. Nothing is written here.
    void editOptions();

private:
    void showStartPage(const MainSection& main);
    void applyOptions(const Options& options);
    QString noticeOfUnreadable(const ini::IniFile& file);

    QString file_;
    SettingsHost& host_;
    QPointer<OptionsDialog> dialog_;
    struct Grid {
        QPointer<QTableView> view;
        DefaultWidth defaultWidth;
    };
    std::array<Grid, kKeptGrids.size()> grids_;
    // The file was last found unreadable and the user has been told.
    bool unreadableTold_ = false;
};

// "Быстрое редактирование" on a grid: the cell editor opens as soon as a
// cell becomes current; the grid's other edit triggers stay as they are.
void applyEditMode(QAbstractItemView& grid, bool on);
// Tool buttons inside a container drawn flat (raised only under the mouse)
// or with their frames.
void drawFlat(QWidget& container, bool flat);

}  // namespace ambrel::settings
