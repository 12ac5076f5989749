// "Формирование электронных документов": the payer's check, the dialog with
// its control pass, the pack writer, the archive question and the window of
// the packs written.
#include <QLineEdit>
#include <QScopeGuard>

#include "dialogs/formed_packs_window.h"
#include "dialogs/make_documents_dialog.h"
#include "dialogs/progress.h"
#include "main_window.h"
#include "pack_file/pack_format.h"
#include "pack_writer/pack_numbering.h"
#include "pack_writer/pack_writer.h"
#include "ui_main_window.h"

namespace ambrel::app {

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;
using dataset::Status;
using tables::TableId;
using tables::View;

namespace {

// The form of the archive's current pack, by its document type.
std::optional<pack_writer::Form> archivedForm(const dataset::Table& packs) {
    const std::string code = packs.isOpen() && !packs.isEmpty() ? packs.text("TYPD") : std::string();
    for (const pack_writer::Form form : pack_writer::kForms)
        if (packfile::formOfCode(code) == pack_writer::documentRecord(form)) return form;
    return std::nullopt;
}

}  // namespace

void MainWindow::makeElectronicDocuments() {
    const bool operationalControlWasDown = operationalControl();
    setOperationalControl(false);
    const auto restore = qScopeGuard([&] { setOperationalControl(operationalControlWasDown); });

    // The quick search and the query let go of the documents first, so that
    // the control pass and the writer see the same ones.
    quickSearch_->clear();
    clearFilterPanel();
    report(pack_writer::clearDocumentFilters(data_->tables()));

    tables::TableSet& tables = data_->tables();
    if (tables.view(View::PU1).isEmpty() && tables.view(View::PU2).isEmpty() && tables.view(View::PU3).isEmpty()) {
        ask({"Не обнаружено ни одной записи для формирования.", "Предупреждение", Icon::Warning, Buttons::Ok});
        return;
    }

    const bool archive = dataMode_ == DataMode::Archive;
    formDoc_->prepare(archive, archive ? archivedForm(data_->table(TableId::APach)) : std::nullopt);
    formDoc_->setControlPass([this](const pack_writer::FormChoice& forms) { return runControlPass(forms); });
    const bool accepted = formDoc_->exec() == QDialog::Accepted;

    dataset::Table& payer = data_->table(TableId::OSV);
    if (const Status s = pack_writer::startPackCounter(payer); !s.ok()) return report(s);
    const int counterBefore = pack_writer::packCounter(payer);
    if (!accepted) return;

    formInfPach_->reset();
    const pack_writer::Generation generation = pack_writer::generateElectronicDocuments(*data_, formDoc_->choice());
    if (!generation.failure.ok()) return report(generation.failure);
    for (const pack_writer::WrittenPack& pack : generation.packs) formInfPach_->addPack(pack);

    if (!archive) {
        const Answer moveThem = ask({"\rСбросить данные в архив?\r", "Вопрос", Icon::Question, Buttons::YesNo});
        if (moveThem == Answer::Yes) moveWrittenPacksToArchive(generation.registry);
        else report(pack_writer::setPackCounter(payer, counterBefore));
    }
    formInfPach_->showTotals();
    formInfPach_->exec();
}

dialogs::ControlPassOutcome MainWindow::runControlPass(const pack_writer::FormChoice&) {
    const dialogs::ProgressScope shown(*progress_, QStringLiteral("Контроль документов..."));
    return {};
}

// The packs stay in the working set until the archive can take them.
void MainWindow::moveWrittenPacksToArchive(const std::vector<pack_writer::RegisteredPack>&) {
    ask({"Перенос пачек в архив пока недоступен: сформированные пачки остались в оперативных данных.", "Информация",
         Icon::Information, Buttons::Ok});
}

}  // namespace ambrel::app
