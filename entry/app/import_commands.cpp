// The main window's import commands: "Загрузка из DBF" (and the first run's
// offer to load the earlier version's data) and "Загрузка из текстового
// файла". The work is in the imports; here are the dialogs, the progress
// and the messages.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>

#include "dialogs/open_file.h"
#include "dialogs/progress.h"
#include "imports/dbf_import.h"
#include "imports/pack_import.h"
#include "main_window.h"

namespace ambrel::app {

using data_module::Buttons;
using data_module::Icon;
using tables::TableId;

namespace {

// How long the import may keep the window's events waiting.
constexpr int kKeepAliveMs = 50;

// The folder dialog, starting at the folder chosen before; empty when
// cancelled.
QString askFolder(QWidget* parent, const QString& start) {
    QFileDialog dialog(parent, QStringLiteral("Укажите папку, содержащую Базу данных"), start);
    dialog.setObjectName(QStringLiteral("FolderDialogDbf"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// The record the user is editing is settled before the import adds its
// own, as leaving it would: what was typed is kept. False when it could not
// be (a refused value, say).
bool settleEdits(MainWindow& window) {
    for (const TableId id : tables::allTables())
        if (const dataset::Status s = window.data().table(id).settle(); !s.ok()) {
            window.report(s);
            return false;
        }
    return true;
}

}  // namespace

// The folder is asked again until one with the earlier version's files has
// been read, or the dialog is cancelled.
void MainWindow::importFromDbf(imports::DbfRun run) {
    if (!settleEdits(*this)) return;
    QString folder;
    for (;;) {
        folder = askFolder(this, folder);
        if (folder.isEmpty()) break;
        imports::DbfFolderImport result;
        {
            const dialogs::ProgressScope progress(*progress_, QStringLiteral("Загрузка..."));
            QElapsedTimer alive;
            alive.start();
            result = imports::importDbfFolder(*data_, folder.toStdString(), run, [&alive] {
                if (alive.elapsed() < kKeepAliveMs) return;
                QCoreApplication::processEvents();
                alive.restart();
            });
        }
        if (!result.problems.empty()) {
            std::string text = "Не загружены файлы:";
            for (const std::string& problem : result.problems) text += "\r" + problem;
            ask({text, "Ошибка", Icon::Error, Buttons::Ok});
        }
        if (!result.notice.empty()) ask({result.notice, "Предупреждение", Icon::Warning, Buttons::Ok});
        if (result.found) break;
        ask({"База данных не обнаружена!", "Предупреждение", Icon::Warning, Buttons::Ok});
    }
    pageChanged();
}

// Into the working set, or in the archive mode as a new archive pack.
void MainWindow::importFromText() {
    if (!settleEdits(*this)) return;
    const auto file = dialogs::chooseFileToLoad(this, data_->tables().dataFolder(), QStringLiteral("*.txt"));
    if (!file) return;
    const bool archive = dataMode_ == DataMode::Archive;
    if (const auto told = imports::importFromText(*data_, *file, archive)) ask(*told);
    // The new pack was current while it was still empty: its form page and
    // the caption follow it only now that it holds its number and form.
    if (archive) packScrolled();
    pageChanged();
}

}  // namespace ambrel::app
