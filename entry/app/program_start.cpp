#include "program_start.h"

#include <QProcess>

namespace ambrel::app {

bool runProgram(const std::filesystem::path& program, const QStringList& arguments,
                const std::filesystem::path& workingFolder) {
    std::error_code ec;
    if (!program.is_absolute() || !std::filesystem::is_regular_file(program, ec)) return false;
    QProcess process;
    process.setProgram(QString::fromStdString(program.string()));
    process.setArguments(arguments);
    process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

bool startChecker(const std::filesystem::path& programFolder, const std::filesystem::path& dataFolder) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(programFolder, ec);
    return runProgram(folder / "veskor", {QString::fromLatin1(kCheckerArgument)}, dataFolder);
}

}  // namespace ambrel::app
