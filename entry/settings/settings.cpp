#include "settings.h"

#include <QTableView>
#include <QToolButton>

#include <algorithm>

#include "ini/ini_file.h"

namespace ambrel::settings {
namespace {

std::size_t slotOf(tables::View view) {
    return std::size_t(std::find(kKeptGrids.begin(), kKeptGrids.end(), view) - kKeptGrids.begin());
}

}  // namespace

Settings::Settings(QString file, SettingsHost& host, QWidget* window)
    : file_(std::move(file)), host_(host), dialog_(new OptionsDialog(window)) {}

void Settings::setGrid(tables::View view, QTableView* grid, DefaultWidth defaultWidth) {
    grids_[slotOf(view)] = {grid, std::move(defaultWidth)};
}

QString Settings::load(Load what) {
    const ini::IniFile file(file_);
    if (what == Load::All) {
        const MainSection main = readMain(file);
        host_.setRecalculationVisible(main.recalculationShown);
        host_.setRegisterClearingVisible(main.registerClearingShown);
        host_.showDataMode(main.archive);
        showStartPage(main);
        dialog_->setOptions(main.options);
        applyOptions(main.options);
    }
    for (std::size_t i = 0; i < kKeptGrids.size(); ++i)
        if (grids_[i].view) loadColumnWidths(file, gridSection(kKeptGrids[i]), *grids_[i].view, grids_[i].defaultWidth);
    return noticeOfUnreadable(file);
}

// Once for as long as the file stays unreadable: every load and save meets
// it again, and the user need not hear of it each time.
QString Settings::noticeOfUnreadable(const ini::IniFile& file) {
    const bool unreadable = !file.readFailure().isEmpty();
    const bool tell = unreadable && !unreadableTold_;
    unreadableTold_ = unreadable;
    if (!tell) return {};
    return QStringLiteral("Параметры программы взяты по умолчанию.\r") + file_ + u'\r' + file.readFailure() +
           QStringLiteral("\rФайл не будет перезаписан, чтобы его содержимое не пропало.");
}

// With the archive, a later page than the packs' is reached as the user
// reaches it, from the packs' page onwards. A page that does not exist, or
// the packs' page without the archive, gives the first page.
void Settings::showStartPage(const MainSection& main) {
    if (main.archive && main.page > kArchivePacksPage) {
        host_.setActivePage(kArchivePacksPage);
        host_.selectNextPage();
        return;
    }
    const bool shown = main.page >= 0 && main.page < kPageCount && (main.archive || main.page != kArchivePacksPage);
    host_.setActivePage(shown ? main.page : 0);
}

QString Settings::save() {
    ini::IniFile file(file_);
    const bool unreadable = !file.readFailure().isEmpty();
    if (unreadable && unreadableTold_) return {};
    writeMain(file, host_.activePage(), host_.archiveShown(), options());
    for (std::size_t i = 0; i < kKeptGrids.size(); ++i)
        if (grids_[i].view) saveColumnWidths(file, gridSection(kKeptGrids[i]), *grids_[i].view);
    QString why;
    if (file.save(&why)) return {};
    unreadableTold_ = unreadable;  // the reason below says it is unreadable
    return QStringLiteral("Невозможно записать параметры в файл\r") + file_ + u'\r' + why;
}

void Settings::editOptions() {
    dialog_->run();
    applyOptions(options());
}

void Settings::applyOptions(const Options& options) {
    host_.setToolsFlat(options.flatButtons);
    for (const Grid& grid : grids_) {
        if (!grid.view) continue;
        applyEditMode(*grid.view, options.editMode);
        grid.view->viewport()->update();
    }
}

void applyEditMode(QAbstractItemView& grid, bool on) {
    grid.setEditTriggers(grid.editTriggers().setFlag(QAbstractItemView::CurrentChanged, on));
}

void drawFlat(QWidget& container, bool flat) {
    for (QToolButton* button : container.findChildren<QToolButton*>()) button->setAutoRaise(flat);
}

}  // namespace ambrel::settings
