#include "check_commands.h"

#include <optional>

#include "checks_pass.h"
#include "dialogs/progress.h"
#include "error_panel.h"
#include "main_window.h"

namespace ambrel::app {

using checks::DocumentChecks;
using checks::FormChoice;
using checks::RecordKind;
using dataset::Status;

CheckCommands::CheckCommands(MainWindow& window, checks::Findings& findings, ErrorPanel& panel)
    : window_(window), findings_(findings), panel_(panel) {}

// The record the user is on: the payer on the first two pages, otherwise
// the current grid's.
RecordKind CheckCommands::recordKind() const {
    const DataGrid* grid = window_.currentGrid();
    switch (window_.activePage()) {
        case kPu1Page: return RecordKind::PU1;
        case kPu2Page: return grid == window_.grid(GridId::Dvig) ? RecordKind::Movement : RecordKind::PU2;
        case kPu3Page:
            return grid == window_.grid(GridId::Staj)    ? RecordKind::Service
                   : grid == window_.grid(GridId::Nchsl) ? RecordKind::Months
                                                         : RecordKind::PU3;
        default: return RecordKind::Payer;
    }
}

void CheckCommands::checkRecord() {
    run([this](DocumentChecks& checks) { return checks.checkRecord(recordKind()); }, std::nullopt);
}

// The current document of a document page with its rows; nothing elsewhere.
void CheckCommands::checkDocument() {
    const int page = window_.activePage();
    run([page](DocumentChecks& checks) {
        return page >= kPu1Page ? checks.checkDocument(page - kPu1Page + 1).status : Status::done();
    }, std::nullopt);
}

// Every document of the page's form; on the packs' page of all three.
void CheckCommands::checkDocuments() {
    const int page = window_.activePage();
    const FormChoice forms = page == kPacksPage ? FormChoice::all()
                             : page >= kPu1Page ? FormChoice::only(page - kPu1Page + 1)
                                                : FormChoice{};
    run([forms](DocumentChecks& checks) { return checks.checkDocuments(forms).status; }, forms);
}

void CheckCommands::checkAll() {
    run([](DocumentChecks& checks) { return checks.checkDocuments(FormChoice::all()).status; }, FormChoice::all());
}

void CheckCommands::checkButton() {
    if (window_.activePage() == kPayerPage) checkRecord();
    else checkDocuments();
}

void CheckCommands::run(const std::function<Status(DocumentChecks&)>& check, std::optional<FormChoice> pass) {
    const data_module::OperationalControlReleased released(window_);
    findings_.clearErrorLists();
    Status s;
    {
        DocumentChecks checks(window_.data(), findings_);
        std::optional<FrozenViews> frozen;
        std::optional<dialogs::ProgressScope> progress;
        if (pass) {
            frozen.emplace(window_.data(), *pass);
            progress.emplace(window_.progress(), QStringLiteral("Контроль документов..."));
            checks.setPump(passPump());
        }
        s = frozen && !frozen->posted().ok() ? frozen->posted() : check(checks);
    }
    // The progress window took the activation with it.
    if (pass) window_.activateWindow();
    if (!s.ok()) {
        // What was found before the stop stays listed, with no finding led to.
        panel_.followLists();
        if (s.isFailed()) window_.ask({s.message(), "Ошибка", data_module::Icon::Error, data_module::Buttons::Ok});
        return;
    }
    panel_.showErrorList();
    findings_.showCheckSummary();
    panel_.refreshGrids();
}

}  // namespace ambrel::app
