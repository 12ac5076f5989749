// The menu "Справочник ЗЛ" of the main window: "Переформировать" (the
// register rebuilt from the archive), "Загрузить" (another installation's
// register file, its refused rows listed in the error panel) and
// "Очистить". The work is in the register unit; here are the dialogs and
// messages.
#pragma once

namespace ambrel::checks {
class Findings;
}

namespace ambrel::app {

class ErrorPanel;
class MainWindow;

class RegisterMenu {
public:
    RegisterMenu(MainWindow& window, checks::Findings& findings, ErrorPanel& panel);

    void rebuild();
    void load();
    void clear();

private:
    MainWindow& window_;
    checks::Findings& findings_;
    ErrorPanel& panel_;
};

}  // namespace ambrel::app
