/*
 * Runs a modal Qt file dialog, not the platform's own, that accepts one existing file only; a
 * cancel, or an accept with nothing selected, gives no path, otherwise the first selected name
 * becomes the path.
 */
#include "open_file.h"

#include <QFileDialog>

namespace ambrel::dialogs {

std::optional<std::filesystem::path> chooseFileToLoad(QWidget* parent, const std::filesystem::path& folder,
                                                      const QString& filter) {
    QFileDialog dialog(parent, QStringLiteral("Выберите файл"), QString::fromStdString(folder.string()), filter);
    dialog.setObjectName(QStringLiteral("OpenDialogImp"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace ambrel::dialogs
