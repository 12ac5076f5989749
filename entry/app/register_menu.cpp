#include "register_menu.h"

#include "checks/finding_lists.h"
#include "dialogs/open_file.h"
#include "error_panel.h"
#include "main_window.h"
#include "register/register_commands.h"

namespace ambrel::app {

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;
using tables::TableId;

RegisterMenu::RegisterMenu(MainWindow& window, checks::Findings& findings, ErrorPanel& panel)
    : window_(window), findings_(findings), panel_(panel) {}

void RegisterMenu::rebuild() { window_.report(insured_register::rebuildRegister(window_.data().tables())); }

// Only a file of the register's own name can be chosen; it is only read.
void RegisterMenu::load() {
    const auto file = dialogs::chooseFileToLoad(&window_, window_.data().tables().dataFolder(),
                                                QStringLiteral("TableZMAN.cds (TableZMAN.cds)"));
    if (!file) return;

    std::vector<std::string> refused;
    const dataset::Status s = insured_register::loadRegister(window_.data().table(TableId::ZMAN), *file, refused);
    // A file that could not be loaded leaves the error panel as it was.
    if (s.ok()) {
        findings_.clearErrorLists();
        for (std::string& line : refused) findings_.addText(std::move(line));
        panel_.showErrorList();
    }
    window_.report(s);
}

void RegisterMenu::clear() {
    if (window_.ask({"Вы действительно хотите очистить справочник ЗЛ?", "Вопрос", Icon::Question, Buttons::YesNo}) ==
        Answer::Yes)
        window_.report(insured_register::clearRegister(window_.data().table(TableId::ZMAN)));
}

}  // namespace ambrel::app
