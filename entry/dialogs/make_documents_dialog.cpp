#include "make_documents_dialog.h"

#include <QScopeGuard>

#include <utility>

#include "ui_make_documents_dialog.h"

namespace ambrel::dialogs {

using pack_writer::Form;
using pack_writer::FormChoice;

MakeDocumentsDialog::MakeDocumentsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::MakeDocumentsDialog>()) {
    ui_->setupUi(this);
    for (QLabel* mark : {ui_->LabelPU1, ui_->LabelPU2, ui_->LabelPU3}) {
        mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        mark->hide();
    }
    ui_->LabelMes->hide();
    // After the control pass a form can be left out, never added.
    for (QCheckBox* box : {ui_->CheckBoxPU1, ui_->CheckBoxPU2, ui_->CheckBoxPU3})
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (!on && !ui_->LabelMes->isHidden()) box->setEnabled(false);
            updateOkButton();
        });
    connect(ui_->CheckBoxWErr, &QCheckBox::toggled, this, &MakeDocumentsDialog::updateOkButton);
    connect(ui_->ButtonOK, &QPushButton::clicked, this, &MakeDocumentsDialog::okClicked);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MakeDocumentsDialog::~MakeDocumentsDialog() = default;

void MakeDocumentsDialog::prepare(bool archive, std::optional<Form> packForm) {
    const std::array<QCheckBox*, 3> boxes = {ui_->CheckBoxPU1, ui_->CheckBoxPU2, ui_->CheckBoxPU3};
    // Writing an archived pack again must not change the forms the user
    // chose for the working set: they come back with the working set.
    if (archive && !workingSetForms_) workingSetForms_ = choice();
    if (!archive && workingSetForms_) {
        const FormChoice kept = *std::exchange(workingSetForms_, std::nullopt);
        boxes[0]->setChecked(kept.pu1);
        boxes[1]->setChecked(kept.pu2);
        boxes[2]->setChecked(kept.pu3);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (archive) boxes[i]->setChecked(pack_writer::kForms[i] == packForm);
        boxes[i]->setEnabled(!archive);
    }
    for (QLabel* mark : {ui_->LabelPU1, ui_->LabelPU2, ui_->LabelPU3}) mark->hide();
    // In the working set the user's consent stays ticked, like the forms;
    // it counts only once a control pass enables it again.
    if (archive) ui_->CheckBoxWErr->setChecked(false);
    ui_->CheckBoxWErr->setEnabled(false);
    ui_->LabelMes->hide();
    updateOkButton();
    // The dialog is shown again and again: Enter is for "OK" each time,
    // wherever the focus was when it was last closed.
    ui_->ButtonOK->setFocus();
}

FormChoice MakeDocumentsDialog::choice() const {
    return {ui_->CheckBoxPU1->isChecked(), ui_->CheckBoxPU2->isChecked(), ui_->CheckBoxPU3->isChecked()};
}

// "OK" is for a chosen form whose documents are clean, or whose erroneous
// documents the user agreed to leave out.
void MakeDocumentsDialog::updateOkButton() {
    const std::pair<QCheckBox*, QLabel*> forms[] = {
        {ui_->CheckBoxPU1, ui_->LabelPU1}, {ui_->CheckBoxPU2, ui_->LabelPU2}, {ui_->CheckBoxPU3, ui_->LabelPU3}};
    bool chosen = false, marked = false;
    for (const auto& [box, mark] : forms) {
        chosen = chosen || box->isChecked();
        marked = marked || (box->isChecked() && !mark->isHidden());
    }
    ui_->ButtonOK->setEnabled(chosen && (!marked || ui_->CheckBoxWErr->isChecked()));
}

// The first press runs the control pass and keeps the dialog open with its
// result; the next one accepts.
void MakeDocumentsDialog::okClicked() {
    if (ui_->CheckBoxWErr->isEnabled() || !ui_->LabelMes->isHidden()) return accept();
    ControlPassOutcome outcome;
    {
        setEnabled(false);
        const auto enableAgain = qScopeGuard([this] { setEnabled(true); });
        if (controlPass_) outcome = controlPass_(choice());
    }
    if (!outcome.completed) return reject();
    activateWindow();  // the progress window took the activation with it
    showOutcome(outcome);
}

void MakeDocumentsDialog::showOutcome(const ControlPassOutcome& outcome) {
    const std::array<QLabel*, 3> marks = {ui_->LabelPU1, ui_->LabelPU2, ui_->LabelPU3};
    for (std::size_t i = 0; i < marks.size(); ++i) marks[i]->setVisible(outcome.erroneousForms[i]);
    ui_->CheckBoxWErr->setEnabled(outcome.errors);
    ui_->LabelMes->setText(outcome.errors ? QStringLiteral("Данные содержат ошибки!")
                                          : QStringLiteral("Ошибок не обнаружено"));
    ui_->LabelMes->setStyleSheet(outcome.errors ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
    ui_->LabelMes->show();
    for (QCheckBox* box : {ui_->CheckBoxPU1, ui_->CheckBoxPU2, ui_->CheckBoxPU3})
        box->setEnabled(box->isEnabled() && box->isChecked());
    updateOkButton();
}

}  // namespace ambrel::dialogs
