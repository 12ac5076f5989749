/*
 * Reads and writes the keys of "MAIN" and the column-width sections through an IniFile. Every
 * integer read goes through readInteger, so a missing or malformed value falls back to a default.
 * Each width key is named after the table field behind a model column, found through the model's
 * tableColumn mapping, rather than after the model position. Widths are only applied or saved when
 * the grid's model is a TableModel.
 */
#include "settings_file.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

#include "dataset_widgets/table_model.h"
#include "ini/ini_file.h"

namespace ambrel::settings {
namespace {

using tables::View;

const QString kMain = QStringLiteral("MAIN");

// An absent key gives the fallback, and so does text that is not a base-10 integer: "12" gives 12,
// while "1x" or "" gives the fallback.
int readInteger(const ini::IniFile& file, const QString& section, const QString& key, int fallback) {
    const auto text = file.value(section, key);
    if (!text) return fallback;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : fallback;
}

// Any number but 0 is true, as the file's other readers take it.
bool readBool(const ini::IniFile& file, const QString& key) { return readInteger(file, kMain, key, 0) != 0; }

// Writes only "1" or "0", although any non-zero value reads as true.
QString boolText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Null when the grid has no model or its model is not a TableModel; the callers then do nothing.
const dataset::TableModel* tableModelOf(const QTableView& grid) {
    return qobject_cast<const dataset::TableModel*>(grid.model());
}

// The model column is mapped to its table column first, so the key is the field's name.
QString fieldName(const dataset::TableModel& model, int modelColumn) {
    return QString::fromStdString(model.table().column(model.tableColumn(modelColumn)).name);
}

}  // namespace

QString settingsFilePath(const std::filesystem::path& dataFolder) {
    return QString::fromStdString((dataFolder / kFileName).string());
}

MainSection readMain(const ini::IniFile& file) {
    MainSection main;
    main.page = readInteger(file, kMain, QStringLiteral("nPage"), 0);
    // A missing key reads as 1 (working data); only exactly 2 means the archive, so "3" also reads
    // as working data.
    main.archive = readInteger(file, kMain, QStringLiteral("nDataBase"), 1) == 2;
    main.options.editMode = readBool(file, QStringLiteral("EditMode"));
    main.options.enterMoves = readBool(file, QStringLiteral("TabEnter"));
    main.options.flatButtons = readBool(file, QStringLiteral("ButFlat"));
    main.options.hideGridErrors = readBool(file, QStringLiteral("NotShowErrGrid"));
    // Shown when the key is absent; only 0 hides it.
    main.recalculationShown = readInteger(file, kMain, QStringLiteral("nButtonCalc"), 1) != 0;
    // Hidden unless the key is exactly 1.
    main.registerClearingShown = readInteger(file, kMain, QStringLiteral("nClearZL"), 0) == 1;
    return main;
}

// Only these keys are set; "nButtonCalc" and "nClearZL" keep whatever the file holds.
void writeMain(ini::IniFile& file, int page, bool archive, const Options& options) {
    file.setValue(kMain, QStringLiteral("nPage"), QString::number(page));
    file.setValue(kMain, QStringLiteral("nDataBase"), archive ? QStringLiteral("2") : QStringLiteral("1"));
    file.setValue(kMain, QStringLiteral("EditMode"), boolText(options.editMode));
    file.setValue(kMain, QStringLiteral("TabEnter"), boolText(options.enterMoves));
    file.setValue(kMain, QStringLiteral("ButFlat"), boolText(options.flatButtons));
    file.setValue(kMain, QStringLiteral("NotShowErrGrid"), boolText(options.hideGridErrors));
}

QString gridSection(View grid) {
    switch (grid) {
        case View::PU1: return QStringLiteral("GRID_PU1");
        case View::PU2: return QStringLiteral("GRID_PU2");
        case View::Dvig: return QStringLiteral("GRID_PU2D1");
        case View::PU3: return QStringLiteral("GRID_PU3");
        case View::Vznosy: return QStringLiteral("GRID_PU3D1");
        case View::Staj: return QStringLiteral("GRID_PU3D2");
    }
    // Reached only for a value outside the six cases, which gives an empty section name.
    return {};
}

void loadColumnWidths(const ini::IniFile& file, const QString& section, QTableView& grid,
                      const DefaultWidth& defaultWidth) {
    const dataset::TableModel* model = tableModelOf(grid);
    // Without a model, a default width or the section, the grid keeps the widths it built.
    if (!model || !defaultWidth || !file.hasSection(section)) return;
    const int least = grid.horizontalHeader()->minimumSectionSize();
    for (int c = 0; c < model->columnCount(); ++c) {
        const int fallback = defaultWidth(c);
        const int stored = readInteger(file, section, fieldName(*model, c), fallback);
        // With a default of 120, a stored 200 gives 120 and a stored 80 gives 80; a stored 5 with
        // a header minimum of 20 gives 20.
        grid.setColumnWidth(c, std::max(least, std::min(stored, fallback)));
    }
}

void saveColumnWidths(ini::IniFile& file, const QString& section, const QTableView& grid) {
    const dataset::TableModel* model = tableModelOf(grid);
    // A closed table writes nothing, so the widths already in the file stay.
    if (!model || !model->table().isOpen()) return;
    // Hidden columns are skipped, and any keys they had stay unchanged.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid.isColumnHidden(c)) file.setValue(section, fieldName(*model, c), QString::number(grid.columnWidth(c)));
}

}  // namespace ambrel::settings
