#include "input_number.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>

#include "ui_input_number.h"

namespace ambrel::dialogs {

int inputNumber(QWidget* parent, const QString& caption, const QString& prompt, int cancelValue, int min, int max,
                int increment) {
    // No close box: OK, "Отмена" or Esc end it.
    QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Ui::InputNumberDialog ui;
    ui.setupUi(&dialog);
    dialog.setObjectName(QStringLiteral("FormInputBox"));
    dialog.setWindowTitle(caption);
    ui.Promt->setText(prompt);
    ui.buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // The entry is not preset: it opens on 0, which its range therefore
    // takes in even where min is above it.
    ui.Edit->setRange(std::min(0, min), max);
    ui.Edit->setSingleStep(increment);
    ui.Edit->setValue(0);
    if (auto* line = ui.Edit->findChild<QLineEdit*>()) line->setMaxLength(5);
    ui.Edit->selectAll();
    dialog.adjustSize();
    if (const QScreen* screen = parent ? parent->screen() : dialog.screen())
        dialog.move(screen->geometry().center() - dialog.rect().center());
    // The text is read before the dialog closes: leaving the spin box would
    // put a text that is no number back to the last number.
    int chosen = min;
    QObject::connect(ui.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        bool number = false;
        const int value = ui.Edit->cleanText().toInt(&number);
        chosen = number ? value : min;
        dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted ? chosen : cancelValue;
}

}  // namespace ambrel::dialogs
