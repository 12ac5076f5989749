// The check commands of the main window: "Проверить запись", "Проверить
// документ", "Проверить документы", "Проверить всё", and the tool button
// "Проверить" (on the payer's page the first of them, elsewhere the third).
// Each clears the findings, checks what the active page and grid name with
// operational control released (a progress window over passes through
// documents), then lists the findings in the error panel with the first one
// chosen, shows the summary box and paints the grids again. A check that the
// tables stop is reported instead, keeping what it found so far; an open
// panel lists that, with no finding chosen.
#pragma once

#include <functional>
#include <optional>

#include "checks/document_checks.h"

namespace ambrel::app {

class ErrorPanel;
class MainWindow;

class CheckCommands {
public:
    CheckCommands(MainWindow& window, checks::Findings& findings, ErrorPanel& panel);

    void checkRecord();
    void checkDocument();
    void checkDocuments();
    void checkAll();
    void checkButton();

private:
    // A pass through the documents of the forms given runs with the
    // progress window, its views frozen.
    void run(const std::function<dataset::Status(checks::DocumentChecks&)>& check,
             std::optional<checks::FormChoice> pass);
    checks::RecordKind recordKind() const;

    MainWindow& window_;
    checks::Findings& findings_;
    ErrorPanel& panel_;
};

}  // namespace ambrel::app
