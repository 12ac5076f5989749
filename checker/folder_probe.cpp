#include "folder_probe.h"

#include "file_output/whole_file.h"

#include <QFile>

#include <filesystem>
#include <string>

namespace veskor {
namespace {

// Enough to meet a disk that is all but full, little enough to cost nothing.
constexpr std::size_t kProbeBytes = 64 * 1024;

}  // namespace

int probeFolder(const QString& folder) {
    const std::filesystem::path probe = QFile::encodeName(folder).toStdString() + "/.veskor-probe";
    const int error = fileio::writeWholeFile(probe, std::string(kProbeBytes, ' ')).error;
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return error;
}

}  // namespace veskor
