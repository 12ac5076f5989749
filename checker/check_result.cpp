#include "check_result.h"

#include "file_output/system_errors.h"
#include "folder_probe.h"

#include <QDir>

#include <cmath>

namespace veskor {
namespace {

const QString kUnfinished = QStringLiteral("Проверку файла не удалось завершить");

// The library says no more than that the check could not be completed,
// also when its report files could not be written; the folder is tried to
// learn whether that was why.
QString unfinishedText(const QString& reportFolder) {
    const QString folder = QDir::cleanPath(reportFolder);
    const int error = probeFolder(folder);
    if (error == 0) return kUnfinished;
    return QStringLiteral("%1\nНевозможно записать файлы отчёта в папку\n%2\n%3")
        .arg(kUnfinished, folder, QString::fromStdString(fileio::reasonText(error)));
}

// The library's failure codes.
QString failureText(double result, const QString& fileName, const QString& reportFolder) {
    if (result == -1.0) return QStringLiteral("Невозможно открыть файл\n%1").arg(fileName);
    if (result == -2.0) return QStringLiteral("Неизвестный формат файла");
    if (result == -3.0) return QStringLiteral("Невозможно удалить временный файл!");
    if (result == -4.0) return unfinishedText(reportFolder);
    return kUnfinished;
}

}  // namespace

CheckOutcome decodeCheckResult(double result, const QString& fileName, const QString& reportFolder) {
    if (!(result >= 0.0) || result >= 2147483648.0) return {false, 0, 0, failureText(result, fileName, reportFolder)};
    CheckOutcome outcome;
    outcome.completed = true;
    const double errors = std::trunc(result);
    outcome.errors = int(errors);
    // Rounded, not truncated: 3.00012 holds 11.999... warnings in binary.
    outcome.warnings = int(std::lround((result - errors) * 100000.0));
    return outcome;
}

}  // namespace veskor
