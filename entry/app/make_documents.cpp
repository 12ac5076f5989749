// "Формирование электронных документов": the payer's check, the dialog with
// its control pass, the pack writer, the archive question and the window of
// the packs written.
#include <QLineEdit>
#include <QScopeGuard>

#include "archive/pack_mover.h"
#include "archive/pack_numbers.h"
#include "checks/document_checks.h"
#include "checks_pass.h"
#include "dialogs/formed_packs_window.h"
#include "dialogs/make_documents_dialog.h"
#include "dialogs/progress.h"
#include "error_panel.h"
#include "main_window.h"
#include "pack_writer/pack_numbering.h"
#include "pack_writer/pack_survey.h"
#include "pack_writer/pack_writer.h"
#include "register/register_rules.h"

namespace ambrel::app {

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;
using dataset::Status;
using tables::TableId;
using tables::View;

void MainWindow::makeElectronicDocuments() {
    const data_module::OperationalControlReleased held(*this);
    // What is typed on the payer's page counts, the next pack's number too:
    // the writer posts the payer's row with its own number otherwise.
    if (const Status s = data_->table(TableId::OSV).post(); !s.ok()) return report(s);
    checks::Findings& findings = *findings_;
    findings.clearErrorLists();
    if (checks::RecordChecks(*data_, findings).payer()) {
        errorPanel_->showErrorList();
        ask({"Сведения о работодателе содержат ошибки!\rФормирование не может быть продолжено.", "Ошибка", Icon::Error,
             Buttons::Ok});
        return;
    }

    // The quick search and the query let go of the documents first, so that
    // the control pass and the writer see the same ones.
    quickSearch_->clear();
    clearFilterPanel();
    report(pack_writer::clearDocumentFilters(data_->tables()));

    tables::TableSet& tables = data_->tables();
    if (tables.view(View::PU1).isEmpty() && tables.view(View::PU2).isEmpty() && tables.view(View::PU3).isEmpty()) {
        // What a stopped forming left is put right all the same.
        std::string told;
        report(pack_writer::putRightPackFiles(tables, told));
        inform(told);
        ask({"Не обнаружено ни одной записи для формирования.", "Предупреждение", Icon::Warning, Buttons::Ok});
        return;
    }
    findings.resetCounters();  // the payer's warnings stay listed

    const bool archive = dataMode_ == DataMode::Archive;
    formDoc_->prepare(archive, archive ? ambrel::archive::packForm(data_->table(TableId::APach)) : std::nullopt);
    pack_writer::ErroneousDocuments erroneous;
    formDoc_->setControlPass(
        [this, &erroneous](const pack_writer::FormChoice& forms) { return runControlPass(forms, erroneous); });
    // The dialog lives on; what its control pass fills does not.
    const auto forgetPass = qScopeGuard([this] { formDoc_->setControlPass({}); });
    const bool accepted = formDoc_->exec() == QDialog::Accepted;

    dataset::Table& payer = data_->table(TableId::OSV);
    if (const Status s = pack_writer::startPackCounter(payer); !s.ok()) return report(s);
    const int counterBefore = pack_writer::packCounter(payer);
    errorPanel_->showErrorList();
    if (!accepted) return;

    formInfPach_->reset();
    const pack_writer::Generation generation = pack_writer::generateElectronicDocuments(
        *data_, formDoc_->choice(), insured_register::writerHooks(data_->table(TableId::ZMAN)), erroneous);
    inform(generation.told);
    if (!generation.failure.ok()) return report(generation.failure);
    for (const pack_writer::WrittenPack& pack : generation.packs) formInfPach_->addPack(pack);

    if (!archive) {
        const Answer moveThem = ask({"\rСбросить данные в архив?\r", "Вопрос", Icon::Question, Buttons::YesNo});
        if (moveThem == Answer::Yes) report(ambrel::archive::movePacksToArchive(*data_, generation.registry));
        else report(pack_writer::setPackCounter(payer, counterBefore));
    }
    formInfPach_->showTotals();
    formInfPach_->exec();
}

// The checks of every document of the chosen forms: statuses "O" and "E"
// in the working set, the forms with an erroneous document, and whether
// errors were counted since the payer's check. The erroneous documents are
// named for the writer, which leaves them out: in the archive no status
// tells them.
dialogs::ControlPassOutcome MainWindow::runControlPass(const pack_writer::FormChoice& forms,
                                                       pack_writer::ErroneousDocuments& erroneous) {
    const checks::FormChoice chosen{forms.pu1, forms.pu2, forms.pu3};
    checks::CheckRun run;
    {
        const FrozenViews frozen(*data_, chosen);
        const dialogs::ProgressScope shown(*progress_, QStringLiteral("Контроль документов..."));
        checks::DocumentChecks pass(*data_, *findings_);
        pass.setPump(passPump());
        run.status = frozen.posted();
        if (run.status.ok()) run = pass.checkDocuments(chosen);
    }
    if (!run.status.ok()) {
        report(run.status);
        return {.completed = false};
    }
    erroneous = {};
    for (const checks::DocumentOutcome& document : run.documents)
        if (document.error) erroneous.byForm[std::size_t(document.form - 1)].insert(document.ipu);
    return {.erroneousForms = {run.anyError(tables::kPU1), run.anyError(tables::kPU2), run.anyError(tables::kPU3)},
            .errors = findings_->errorCount() > 0};
}

}  // namespace ambrel::app
