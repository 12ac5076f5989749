/*
 * Shows the program's About dialog with a title bar and a close button only. It has the style's
 * information icon, fixed description lines joined into Memo1, and a fixed size, and the focus
 * starts on OK. An event filter on Memo1 turns Enter or Return into accept, so the box closes as
 * OK does.
 */
#include "about_box.h"

#include <QKeyEvent>
#include <QStyle>

#include "ui_about_box.h"

namespace ambrel::dialogs {
namespace {

constexpr const char* kText[] = {
    "Комплекс предназначен для использования на малых и средних",
    "предприятиях (численностью до 1000 чел.), на которых нет своих",
    "автоматизированных систем кадров и систем бухгалтерского",
    "учета.",
    "Для предприятий, имеющих свои развитые АСУ РЕКОМЕНДУЕТСЯ ",
    "формировать данные персонифицированного учета (текстовые",
    "файлы, определенной структуры) своими средствами и",
    "пользоваться лишь программой контроля ЗУЛ.",
};

}  // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::AboutBox>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormAbout"));
    // The style's own information icon, scaled to 48 by 48 pixels.
    ui_->picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    QStringList lines;
    for (const char* line : kText) lines << QString::fromUtf8(line);
    ui_->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    ui_->Memo1->installEventFilter(this);
    // The dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui_->OKButton->setFocus();
}

AboutBox::~AboutBox() = default;

// Enter typed in the text closes the box as OK does.
bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    // Every other event, and every other watched object, goes to QDialog's handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace ambrel::dialogs
