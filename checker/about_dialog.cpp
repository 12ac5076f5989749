/*
 * Builds the about box from its designer form, drops the title bar's help button and shows the
 * style's information icon at message-box icon size.
 */
#include "about_dialog.h"

#include "ui_about_dialog.h"

#include <QStyle>

namespace veskor {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutDialog>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui_->Picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size));
}

// Defined here, where Ui::AboutDialog is a complete type, because the unique_ptr member needs that
// type complete to delete it.
AboutDialog::~AboutDialog() = default;

}  // namespace veskor
