// The dialog of "Формирование электронных документов": the forms to write,
// the control pass of the chosen documents on the first "OK", the marks of
// the forms with erroneous documents, and the user's consent to leave those
// documents out before the second "OK" writes.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "pack_writer/pack_writer.h"

namespace Ui {
class MakeDocumentsDialog;
}

namespace ambrel::dialogs {

struct ControlPassOutcome {
    bool completed = true;                 // false: the pass failed and the command ends
    std::array<bool, 3> erroneousForms{};  // ПУ-1, ПУ-2, ПУ-3 had an erroneous document
    bool errors = false;                   // errors were counted since the command began
};

class MakeDocumentsDialog : public QDialog {
    Q_OBJECT
public:
    // Checks the chosen forms' documents, with the progress window shown.
    using ControlPass = std::function<ControlPassOutcome(pack_writer::FormChoice)>;

    explicit MakeDocumentsDialog(QWidget* parent = nullptr);
    ~MakeDocumentsDialog() override;

    void setControlPass(ControlPass pass) { controlPass_ = std::move(pass); }

    // Before each showing. In the working set the form boxes keep their
    // ticks, also across the showings for the archive; in the archive the
    // pack's own form is offered alone (none for a pack of no known form).
    // The marks and the result line start afresh; the exclude box is
    // disabled until the control pass, and unticked only in the archive.
    void prepare(bool archive, std::optional<pack_writer::Form> packForm = {});
    pack_writer::FormChoice choice() const;

private:
    void okClicked();
    void updateOkButton();
    void showOutcome(const ControlPassOutcome& outcome);

    std::unique_ptr<Ui::MakeDocumentsDialog> ui_;
    ControlPass controlPass_;
    std::optional<pack_writer::FormChoice> workingSetForms_;  // kept while an archived pack is offered
};

}  // namespace ambrel::dialogs
