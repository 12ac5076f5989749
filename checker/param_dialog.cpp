#include "param_dialog.h"

#include "help_topics.h"
#include "ui_param_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace veskor {

ParamDialog::ParamDialog(QString settingsFile, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ParamDialog>()), settingsFile_(std::move(settingsFile)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_->Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    ui_->Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // The scale is chosen with the arrows only.
    ui_->EditScale->findChild<QLineEdit*>()->setReadOnly(true);
}

ParamDialog::~ParamDialog() = default;

QString ParamDialog::loadSettings() {
    const ParamSettings s = ParamSettings::load(settingsFile_);
    ui_->EditBossD->setText(s.bossStatus);
    ui_->EditBossN->setText(s.bossName);
    ui_->EditBuxN->setText(s.buxName);
    ui_->EditSdal->setText(s.sdalName);
    ui_->EditZapolnil->setText(s.zaplName);
    ui_->EditScale->setValue(s.printerScale);
    ui_->CheckBoxBut->setChecked(s.flatButtons);
    // As the controls hold it: a value longer than its field is cut there,
    // which is no change of the user's.
    loaded_ = shown();
    return s.readFailure;
}

bool ParamDialog::flatButtons() const {
    return ui_->CheckBoxBut->isChecked();
}

void ParamDialog::showEvent(QShowEvent* event) {
    loadSettings();
    QDialog::showEvent(event);
}

void ParamDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        emit helpRequested(kHelpSettings);
        return;
    }
    QDialog::keyPressEvent(event);
}

ParamSettings ParamDialog::shown() const {
    ParamSettings s;
    s.bossStatus = ui_->EditBossD->text();
    s.bossName = ui_->EditBossN->text();
    s.buxName = ui_->EditBuxN->text();
    s.sdalName = ui_->EditSdal->text();
    s.zaplName = ui_->EditZapolnil->text();
    s.flatButtons = ui_->CheckBoxBut->isChecked();
    s.printerScale = ui_->EditScale->value();
    return s;
}

void ParamDialog::done(int result) {
    if (result == QDialog::Accepted) {
        if (const SettingsSave saved = shown().save(settingsFile_, loaded_); !saved.ok()) {
            // The entries stay in the dialog, so nothing typed is lost.
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"),
                            QStringLiteral("Невозможно записать параметры в файл\n%1\n%2").arg(settingsFile_, saved.failure),
                            QMessageBox::Ok, this);
            box.exec();
            return;
        }
        // What another copy saved shows as well, the tool bar's look included.
        loadSettings();
    }
    QDialog::done(result);
}

}  // namespace veskor
