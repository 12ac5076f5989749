// Veskor, the checking and printing program: opens an electronic document
// file, checks it as a whole through the validation library, lists its
// errors, saves a copy and prints it.
#include "check_reports.h"
#include "main_window.h"
#include "settings.h"
#include "work_folder.h"
#include "file_output/whole_file.h"
#include "language/russian_language.h"
#include "single_instance/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // Before any window: a second start only brings the first one forward.
    instance::SingleInstance single(QStringLiteral("ORVEN.I_am_the_CtrlZUL!"));
    if (!single.isFirst()) {
        single.askRunningInstance();
        return 0;
    }

    (void)language::useRussianLanguage(app);

    // The working folder is the data folder.
    const QString dataFolder = QDir::currentPath();
    // What writes stopped on the way (a kill, a power cut) left behind, and
    // the working folders of copies that were killed; first a put of the
    // check's report files, finished or undone before anything else.
    veskor::finishStoppedPut(dataFolder);
    fileio::removeStaleTemporaries(QFile::encodeName(dataFolder).toStdString());
    veskor::removeAbandonedWorkFolders(dataFolder);
    veskor::MainWindow window({dataFolder, veskor::settingsFileFor(dataFolder, QCoreApplication::applicationFilePath()),
                               app.arguments().mid(1), {}});
    QObject::connect(&single, &instance::SingleInstance::activationRequested, &window,
                     &veskor::MainWindow::bringToFront);
    window.showMaximized();
    return app.exec();
}
