#include "archive_page.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "archive/archive_search.h"
#include "archive/pack_numbers.h"
#include "archive/pack_view.h"
#include "pack_writer/pack_files.h"
#include "codec/cp1251_qt.h"
#include "dataset_widgets/typed_capitals.h"
#include "dialogs/input_number.h"
#include "main_window.h"

namespace ambrel::app {

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;
using tables::TableId;

namespace {

// The hidden eighth value of a result row: its pack's key.
constexpr int kPackKeyRole = Qt::UserRole;
constexpr int kFirstFormPage = kPu1Page;

const char* const kRenumberQuestion =
    "Вы действительно хотите изменить номер текущей пачки в архиве?\r"
    "Номера пачек не должны повторяться!\r"
    "Пачка, номер которой повторяет номер пачки, уже переданной в фонд,\r"
    "не будет принята. Продолжить?";

}  // namespace

ArchivePage::ArchivePage(MainWindow& window, const ArchiveControls& controls, Runner run)
    : QObject(&window), window_(window), ui_(controls), run_(std::move(run)) {
    for (QLineEdit* edit : {ui_.number, ui_.surname}) {
        dataset::typeInCapitals(edit);
        // Grey while no search is being entered.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }
    ui_.results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.results->setSelectionMode(QAbstractItemView::SingleSelection);
    setSearchEntering(false);

    connect(ui_.allDocuments, &QCheckBox::clicked, this, [this](bool all) { run_([&] { showAllDocuments(all); }); });
    connect(ui_.editing, &QCheckBox::clicked, this, [this](bool allowed) { run_([&] { allowEditing(allowed); }); });
    connect(ui_.find, &QPushButton::clicked, this, [this] { run_([&] { find(); }); });
    connect(ui_.results, &QTreeWidget::itemSelectionChanged, this, [this] { run_([&] { showResult(); }); });
    connect(ui_.renumber, &QAction::triggered, this, [this] { run_([&] { renumberPack(); }); });
}

// ---- the current pack ---------------------------------------------------------

void ArchivePage::applyPackRule() {
    dataset::Table& packs = window_.data().table(TableId::APach);
    const bool archive = window_.dataMode() == MainWindow::DataMode::Archive;
    const bool all = ui_.allDocuments->isChecked();
    const std::array<bool, 3> shown = archive::formPagesShown(packs, archive, all);
    // A hidden page is disabled too, so that the page keys pass over it.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        window_.pages()->setTabVisible(kFirstFormPage + int(i), shown[i]);
        window_.pages()->setTabEnabled(kFirstFormPage + int(i), shown[i]);
    }
    if (!archive || all) return;
    // The number in five digits first, so that the caption shows it so.
    window_.report(archive::padPackNumber(packs));
    window_.showCaption(archive::packCaption(packs));
}

void ArchivePage::updateBoxes() {
    const dataset::Table& packs = window_.data().table(TableId::APach);
    const bool anyPacks = packs.isOpen() && !packs.isEmpty();
    if (window_.activePage() == kPacksPage && !anyPacks) {
        if (ui_.allDocuments->isChecked()) {
            ui_.allDocuments->setChecked(false);
            showAllDocuments(false);
        }
        if (ui_.editing->isChecked()) {
            ui_.editing->setChecked(false);
            allowEditing(false);
        }
    }
    ui_.allDocuments->setEnabled(anyPacks);
    ui_.editing->setEnabled(anyPacks && !ui_.allDocuments->isChecked());
}

// ---- "Все документы" and "Разрешить редактирование документа" ---------------

void ArchivePage::showAllDocuments(bool all) {
    window_.report(archive::showAllDocuments(window_.data().tables(), all));
    if (all && ui_.editing->isChecked()) {
        ui_.editing->setChecked(false);
        allowEditing(false);
    }
    ui_.editing->setEnabled(!all);
    ui_.make->setEnabled(!all);
    applyPackRule();
}

// The archive shown is read-only unless the box allows editing; the
// working set's view leaves the archive writable for the mover.
void ArchivePage::allowEditing(bool allowed) {
    tables::TableSet& tables = window_.data().tables();
    if (tables.archiveShown()) tables.setArchiveReadOnly(!allowed);
}

void ArchivePage::reapplyEditing() {
    if (ui_.editing->isChecked()) allowEditing(true);
}

// ---- the search ---------------------------------------------------------------

void ArchivePage::setSearchEntering(bool entering) {
    ui_.number->setEnabled(entering);
    ui_.surname->setEnabled(entering);
    ui_.find->setText(entering ? QStringLiteral("Начать") : QStringLiteral("Поиск"));
}

void ArchivePage::resetSearch() {
    ui_.results->clear();
    ui_.results->hide();
    setSearchEntering(false);
}

// "Поиск" opens the two edits; "Начать" searches with what they hold.
void ArchivePage::find() {
    if (!ui_.number->isEnabled()) {
        ui_.number->clear();
        ui_.surname->clear();
        setSearchEntering(true);
        ui_.number->setFocus();
        return;
    }
    ui_.results->clear();
    const QString number = ui_.number->text(), surname = ui_.surname->text();
    if (number.isEmpty() && surname.isEmpty()) {
        ui_.results->hide();
    } else {
        for (const archive::Found& found :
             archive::searchArchive(window_.data().tables(), codec::fromQString(number), codec::fromQString(surname))) {
            auto* row = new QTreeWidgetItem(ui_.results, {codec::toQString(found.number),
                                                          codec::toQString(found.surname), codec::toQString(found.name),
                                                          codec::toQString(found.patronymic)});
            if (!found.pack) continue;
            row->setText(4, codec::toQString(found.pack->type));
            row->setText(5, codec::toQString(found.pack->number));
            row->setText(6, codec::toQString(found.pack->year));
            row->setData(0, kPackKeyRole, qlonglong(found.pack->key));
        }
        for (int c = 0; c < ui_.results->columnCount(); ++c) ui_.results->resizeColumnToContents(c);
        ui_.results->show();
    }
    setSearchEntering(false);
    applyPackRule();
}

// A result row with its pack makes that pack current.
void ArchivePage::showResult() {
    const QList<QTreeWidgetItem*> selected = ui_.results->selectedItems();
    if (selected.isEmpty()) return;
    const QVariant key = selected.front()->data(0, kPackKeyRole);
    if (!key.isValid()) return;
    window_.report(archive::showFoundPack(window_.data().table(TableId::APach), key.toLongLong()));
    applyPackRule();
}

// ---- "Изменить номер пачки" -----------------------------------------------------

void ArchivePage::renumberPack() {
    if (const dataset::Status s = archive::renumberingAllowed(window_.data().table(TableId::APach)); !s.ok())
        return window_.report(s);
    if (window_.ask({kRenumberQuestion, "Вопрос", Icon::Question, Buttons::YesNo}) != Answer::Yes) return;
    const int number = dialogs::inputNumber(&window_, QStringLiteral("Изменение номера пачки"),
                                            QStringLiteral("Введите номер пачки:"), -1, 1, 99999, 1);
    if (number < 1) return;
    pack_writer::NumberInUse refused;
    const dataset::Status s = archive::renumberPack(window_.data().tables(), number, refused);
    if (!s.ok()) return window_.report(s);
    if (refused.holder != pack_writer::NumberHolder::None)
        window_.ask({refused.text, "Предупреждение", Icon::Error, Buttons::Ok});
    else
        applyPackRule();
}

}  // namespace ambrel::app
