// The data-entry program's settings file "Ambrel.ini" in the data folder:
// section "MAIN" with the page, the data shown and the four options, and one
// section of column widths per data grid, a key per column named after its
// field. A missing file, section or key, or a value that is no whole number,
// reads as its default; writing changes only the keys the program owns and
// keeps every other line of the file.
#pragma once

#include <QString>

#include <array>
#include <filesystem>
#include <functional>

#include "tables/table_set.h"

class QTableView;

namespace ini {
class IniFile;
}

namespace ambrel::settings {

inline constexpr char kFileName[] = "Ambrel.ini";

QString settingsFilePath(const std::filesystem::path& dataFolder);

// The four options of the dialog "Параметры".
struct Options {
    bool editMode = false;        // "Быстрое редактирование": the grids always show their cell editor
    bool enterMoves = false;      // "Переход по Enter"
    bool flatButtons = false;     // "Не выделять кнопки": tool bar and navigator drawn flat
    bool hideGridErrors = false;  // "Не выделять ошибки в таблице"

    bool operator==(const Options&) const = default;
};

// What "MAIN" holds. The last two keys are set by hand and never written.
struct MainSection {
    int page = 0;                        // "nPage": the active page of the main window
    bool archive = false;                // "nDataBase" 2: the archive was shown
    Options options;
    bool recalculationShown = true;      // "nButtonCalc" other than 0
    bool registerClearingShown = false;  // "nClearZL" 1
};

MainSection readMain(const ini::IniFile& file);
void writeMain(ini::IniFile& file, int page, bool archive, const Options& options);

// The data grids whose widths are kept, in the order their sections are
// read and written.
inline constexpr std::array<tables::View, 6> kKeptGrids = {
    tables::View::PU1, tables::View::PU2, tables::View::Dvig,
    tables::View::PU3, tables::View::Vznosy, tables::View::Staj,
};
QString gridSection(tables::View grid);  // "GRID_PU1", "GRID_PU2D1" ...

// The width a grid gives a column (by its place in the grid's model) when
// it builds its columns.
using DefaultWidth = std::function<int(int modelColumn)>;

// Each column of the grid takes the smaller of its stored width and its
// default width: a stored width can narrow a column, never widen it, nor
// below the least width the grid's header allows. A grid whose section is
// absent stays as it is.
void loadColumnWidths(const ini::IniFile& file, const QString& section, QTableView& grid,
                      const DefaultWidth& defaultWidth);
// Every column's current width under its field's name; nothing for a grid
// that shows no open table, so that its stored widths stay.
void saveColumnWidths(ini::IniFile& file, const QString& section, const QTableView& grid);

}  // namespace ambrel::settings
