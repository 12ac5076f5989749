// Operational control in the main window: while "Оперативный контроль" is
// down, the cards' fields and the grids' columns are checked as the user
// leaves them, and the working-set tables refuse to leave a record whose
// current cell (of the grid the user entered last) has an error.
#include <QWidget>

#include "cards/document_cards.h"
#include "data_grid.h"
#include "field_checks/operational_control.h"
#include "main_window.h"

namespace ambrel::app {

void MainWindow::setUpOperationalControl() {
    fieldChecks_ = std::make_unique<field_checks::OperationalControl>(*data_, *findings_);
    fieldChecks_->setCurrentCell([this] {
        return field_checks::CurrentCell{currentGrid_ ? currentGrid_->recordKind() : 0, currentColumn_};
    });
    fieldChecks_->guardWorkingSet();

    for (GridId id : {GridId::PU1, GridId::PU2, GridId::Dvig, GridId::PU3, GridId::Staj, GridId::Nchsl, GridId::Pach})
        grid(id)->setColumnExit([this] {
            bool refuse = false;
            command([&] { refuse = fieldChecks_->refuseColumnChange(); });
            return !refuse;
        });
    // A field hidden with its page or card was not left by the user.
    for (cards::DocumentCard* card : std::initializer_list<cards::DocumentCard*>{pu1Card(), pu2Card(), pu3Card()})
        card->setExitCheck([this, card](int k) {
            const QWidget* control = card->control(k);
            bool hold = false;
            if (control && control->isVisible()) command([&] { hold = fieldChecks_->checkField(card->formCode(), k); });
            return !hold;
        });
}

}  // namespace ambrel::app
