// The open dialog of the loading commands ("OpenDialogImp", "Выберите
// файл"): one existing file, chosen among those the filter shows.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace ambrel::dialogs {

// The file chosen, or none when the dialog was cancelled. The dialog
// starts in the folder given; filter is a Qt name filter ("*.txt").
std::optional<std::filesystem::path> chooseFileToLoad(QWidget* parent, const std::filesystem::path& folder,
                                                      const QString& filter);

}  // namespace ambrel::dialogs
