#include "check_result.h"

#include "check_reports.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "folder_probe.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>

namespace veskor {
namespace {

const QString kUnfinished = QStringLiteral("Проверку файла не удалось завершить");

QString reasonOf(int error) { return QString::fromStdString(fileio::reasonText(error)); }

// A report file left by someone else that this user may not write over;
// nothing when there is none.
const char* refusedReportFile(const QString& folder) {
    for (const char* name : kReportFiles) {
        const QString file = folder + u'/' + QLatin1String(name);
        const int error = fileio::writability(QFile::encodeName(file).toStdString());
        if (error == EACCES || error == EPERM) return name;
    }
    return nullptr;
}

// The library tells why its report files could not be written by the
// system's error number; without one, the folder is tried to learn whether
// that was why.
QString unfinishedText(const QString& reportFolder, const QString& shownFolder, int writeError) {
    const QString folder = QDir::cleanPath(reportFolder), shown = QDir::cleanPath(shownFolder);
    if (writeError == EACCES || writeError == EPERM) {
        if (const char* name = refusedReportFile(folder))
            return QStringLiteral("%1\nНевозможно записать файл отчёта\n%2\n%3")
                .arg(kUnfinished, shown + u'/' + QLatin1String(name), reasonOf(writeError));
    }
    const int error = writeError != 0 ? writeError : probeFolder(folder);
    if (error == 0) return kUnfinished;
    return QStringLiteral("%1\nНевозможно записать файлы отчёта в папку\n%2\n%3")
        .arg(kUnfinished, shown, reasonOf(error));
}

// The library's failure codes.
QString failureText(double result, const QString& fileName, const QString& reportFolder, const QString& shownFolder,
                    int writeError) {
    if (result == -1.0) return QStringLiteral("Невозможно открыть файл\n%1").arg(fileName);
    if (result == -2.0) return QStringLiteral("Неизвестный формат файла");
    if (result == -3.0) return QStringLiteral("Невозможно удалить временный файл!");
    if (result == -4.0) return unfinishedText(reportFolder, shownFolder, writeError);
    return kUnfinished;
}

}  // namespace

CheckCall callCheck(const std::function<double(const char* fileName, const char* folder)>& check,
                    const char* fileName, const char* folder) {
    errno = 0;
    const double result = check(fileName, folder);
    return {result, errno};
}

CheckOutcome decodeCheckResult(double result, const QString& fileName, const QString& reportFolder,
                               const QString& shownFolder, int writeError) {
    if (!(result >= 0.0) || result >= 2147483648.0)
        return {false, 0, 0, failureText(result, fileName, reportFolder, shownFolder, writeError)};
    CheckOutcome outcome;
    outcome.completed = true;
    const double errors = std::trunc(result);
    outcome.errors = int(errors);
    // Rounded, not truncated: 3.00012 holds 11.999... warnings in binary.
    outcome.warnings = int(std::lround((result - errors) * 100000.0));
    return outcome;
}

}  // namespace veskor
