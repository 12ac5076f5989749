/*
 * Keeps the statistics line of each written pack and fills the four groups of count labels with
 * the totals that pack_writer::addUpStatistics makes, either over all packs or for one. reset
 * clears the list and puts "ВСЕГО" at row 0, so the file names that addPack appends take rows 1 to
 * n and row r stands for pack r-1. A change of the list's current row reaches entryChosen, which
 * shifts the row down by one and hands it to showPackStats.
 */
#include "formed_packs_window.h"

#include <QScreen>

#include "pack_writer/pack_statistics.h"
#include "ui_formed_packs_window.h"

namespace ambrel::dialogs {

namespace {

const QString kAll = QStringLiteral("ВСЕГО");

template <std::size_t N>
void showCounts(const std::array<QLabel*, N>& labels, const std::array<int, N>& counts) {
    for (std::size_t i = 0; i < N; ++i) labels[i]->setText(QString::number(counts[i]));
}

}  // namespace

FormedPacksWindow::FormedPacksWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool), ui_(std::make_unique<Ui::FormedPacksWindow>()) {
    ui_->setupUi(this);
    connect(ui_->ListBox1, &QListWidget::currentRowChanged, this, &FormedPacksWindow::entryChosen);
    reset();
}

FormedPacksWindow::~FormedPacksWindow() = default;

void FormedPacksWindow::reset() {
    ui_->NPach->setText(QStringLiteral("0"));
    packList_.clear();
    ui_->ListBox1->clear();
    ui_->ListBox1->addItem(kAll);
    showPackStats(-1);
}

void FormedPacksWindow::addPack(const pack_writer::WrittenPack& pack) {
    packList_.push_back(pack.statistics);
    // The pack count lives only in the label's text: it is read back, raised by one and written
    // again.
    ui_->NPach->setText(QString::number(ui_->NPach->text().toInt() + 1));
    ui_->ListBox1->addItem(QString::fromStdString(pack.fileName));
}

void FormedPacksWindow::showTotals() {
    ui_->ListBox1->setCurrentRow(0);
    showPackStats(-1);
}

void FormedPacksWindow::showEvent(QShowEvent* event) {
    if (const QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Entry 0 is "ВСЕГО", entry i the pack i; no entry chosen shows nothing new.
void FormedPacksWindow::entryChosen(int row) {
    // Rows up to packList_.size() are taken: with three packs rows 0 to 3 pass, row 3 showing pack
    // 2 and row 0 passing -1 for the totals; the -1 a cleared list reports stops here.
    if (row < 0 || std::size_t(row) > packList_.size()) return;
    showPackStats(row - 1);
}

void FormedPacksWindow::showPackStats(int index) {
    const pack_writer::PackTotals totals = pack_writer::addUpStatistics(packList_, index);
    Ui::FormedPacksWindow& ui = *ui_;
    showCounts<4>({ui.PU1S, ui.PU1R, ui.PU1I, ui.PU1V}, totals.pu1);
    showCounts<5>({ui.PU2S, ui.PU2R, ui.PU2I, ui.PU2K, ui.PU2O}, totals.pu2);
    showCounts<5>({ui.DvS, ui.DvR, ui.DvI, ui.DvK, ui.DvO}, totals.rows);
    showCounts<5>({ui.PU3S, ui.PU3I, ui.PU3K, ui.PU3O, ui.PU3P}, totals.pu3);
}

}  // namespace ambrel::dialogs
