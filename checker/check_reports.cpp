#include "check_reports.h"

#include "file_output/whole_file.h"
#include "folder_lock.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace veskor {
namespace {

QString reportIn(const QString& folder, const char* name) {
    return QDir(folder).filePath(QLatin1String(name));
}

std::string systemName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

void removeReports(const QString& folder) {
    for (const char* name : kReportFiles) QFile::remove(reportIn(folder, name));
}

ReportsPut putReports(const QString& from, const QString& into) {
    const FolderLock lock(into);
    for (const char* name : kReportFiles) {
        const QString target = reportIn(into, name);
        const int error = fileio::writability(systemName(target));
        if (error == EACCES || error == EPERM) {
            fileio::WriteResult refused;
            refused.error = error;
            refused.readOnlyFile = true;
            return {target, QString::fromStdString(refused.reason())};
        }
    }
    for (const char* name : kReportFiles) {
        const QString source = reportIn(from, name), target = reportIn(into, name);
        QFile report(source);
        QByteArray content;
        if (report.open(QIODevice::ReadOnly)) content = report.readAll();
        if (report.error() != QFileDevice::NoError)
            return {target, QStringLiteral("Не удаётся прочитать временный файл «%1».").arg(source)};
        const fileio::WriteResult written =
            fileio::writeWholeFile(systemName(target), {content.constData(), std::size_t(content.size())});
        if (!written.ok()) return {target, QString::fromStdString(written.reason())};
    }
    return {};
}

}  // namespace veskor
