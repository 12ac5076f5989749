// Ambrel, the data-entry program. Its working folder is its data folder;
// the validation library and the checking program live beside the
// executable.
#include <QApplication>

#include <filesystem>
#include <system_error>

#include "app/main_window.h"
#include "file_output/whole_file.h"
#include "language/russian_language.h"
#include "pack_writer/pack_writer.h"
#include "single_instance/single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // A second start brings the running copy to the front and ends before
    // it touches any file; it ends with 1 when the running copy never
    // answered.
    instance::SingleInstance single(QStringLiteral("ORVEN.I_am_the_AmbrelZUL!"));
    if (!single.isFirst()) return single.askRunningInstance() ? 0 : 1;

    (void)language::useRussianLanguage(app);

    std::error_code ec;
    std::filesystem::path dataFolder = std::filesystem::current_path(ec);
    if (ec) dataFolder = ".";
    // What writes stopped on the way (a kill, a power cut) left behind.
    fileio::removeStaleTemporaries(dataFolder);
    fileio::removeStaleTemporaries(ambrel::pack_writer::packFolder(dataFolder));
    ambrel::app::MainWindow window(dataFolder, QCoreApplication::applicationDirPath().toStdString());
    QObject::connect(&single, &instance::SingleInstance::activationRequested, &window,
                     &ambrel::app::MainWindow::bringToFront);
    QObject::connect(
        &window, &ambrel::app::MainWindow::terminationRequested, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    window.show();
    return app.exec();
}
