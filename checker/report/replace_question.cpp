#include "replace_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace veskor {

bool mayReplaceFile(QWidget* parent, const QString& fileName) {
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Вопрос"),
                    QStringLiteral("Файл %1 уже существует.\nЗаменить его?").arg(fileName),
                    QMessageBox::Yes | QMessageBox::No, parent);
    ask.setDefaultButton(QMessageBox::No);
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    return ask.exec() == QMessageBox::Yes;
}

}  // namespace veskor
