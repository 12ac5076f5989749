#include "document_file.h"

#include "codec/cp1251.h"
#include "codec/cp1251_qt.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "input_file/input_file.h"
#include "pack_file/pack_text.h"

#include <QFile>

#include <optional>

namespace veskor {
namespace {

std::string_view bytesOf(const QByteArray& data) {
    return {data.constData(), std::size_t(data.size())};
}

LoadedDocument failure(LoadStatus status) {
    LoadedDocument document;
    document.status = status;
    return document;
}

// The bytes of a regular file, no more than its size when it was opened:
// a pipe or a device is refused before anything waits on it or fills the
// memory with it. Nothing when the file cannot be opened or read.
std::optional<QByteArray> readRegularFile(const QString& fileName) {
    auto file = fileio::InputFile::open(QFile::encodeName(fileName).toStdString());
    if (!file) return std::nullopt;
    QByteArray data(qsizetype(file->size()), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const auto got = file->read(data.data() + filled, std::size_t(data.size() - filled));
        if (!got) return std::nullopt;
        if (*got == 0) break;  // the file shrank meanwhile
        filled += qsizetype(*got);
    }
    data.truncate(filled);
    return data;
}

fileio::WriteResult writeWhole(const QString& path, const QByteArray& data) {
    return fileio::writeWholeFile(QFile::encodeName(path).toStdString(), bytesOf(data));
}

}  // namespace

bool removeCopy(const QString& copyPath) {
    QFile copy(copyPath);
    if (!copy.exists()) return true;
    copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner);
    return copy.remove() || !copy.exists();
}

LoadedDocument loadDocument(const QString& fileName, const QString& copyPath, const std::function<bool()>& cancelled) {
    const auto wanted = [&cancelled] { return !cancelled || !cancelled(); };
    const std::optional<FileIdentity> identity = identityOf(fileName);
    // The copy opened is left as it is: written again, it would be a file
    // changed since it was read, and its check would read it again.
    const bool ownCopy = sameFile(fileName, copyPath);
    const std::optional<QByteArray> read = readRegularFile(fileName);
    if (!read) return failure(LoadStatus::CannotOpen);
    const QByteArray& data = *read;
    if (!wanted()) return failure(LoadStatus::Cancelled);

    if (!ownCopy && !removeCopy(copyPath)) return failure(LoadStatus::CannotDeleteCopy);

    const packfile::CodePage page = packfile::detectCodePage(bytesOf(data));
    if (page == packfile::CodePage::Unknown) return failure(LoadStatus::UnknownFormat);

    const std::vector<std::string_view> raw = packfile::splitLines(bytesOf(data));
    QByteArray copy;
    std::vector<std::string> converted;
    if (page == packfile::CodePage::Cp866) {
        for (std::string_view line : raw) {
            converted.push_back(codec::cp866ToCp1251(line));
            copy.append(converted.back().data(), qsizetype(converted.back().size()));
            copy.append(packfile::kLineEnd.data(), qsizetype(packfile::kLineEnd.size()));
        }
    } else {
        copy = data;
    }
    if (!wanted()) return failure(LoadStatus::Cancelled);
    if (const fileio::WriteResult written = ownCopy ? fileio::WriteResult() : writeWhole(copyPath, copy);
        !written.ok()) {
        // Told without the copy's folder, which the user does not know.
        LoadedDocument unwritten = failure(LoadStatus::CannotWriteCopy);
        unwritten.failure = QString::fromStdString(fileio::reasonText(written.error));
        return unwritten;
    }

    LoadedDocument loaded;
    loaded.status = LoadStatus::Loaded;
    loaded.identity = identity;
    // Asked once in so many lines: often enough to stop at once, seldom
    // enough to cost nothing.
    constexpr qsizetype kLinesBetweenAsking = 4096;
    const auto take = [&](std::string_view line) {
        if (loaded.lines.size() % kLinesBetweenAsking == 0 && !wanted()) return false;
        loaded.lines.append(codec::toQString(line));
        loaded.records.append(frames::recordOfLine(line));
        return true;
    };
    loaded.lines.reserve(qsizetype(raw.size()));
    bool whole = true;
    if (page == packfile::CodePage::Cp866) {
        for (const std::string& line : converted)
            if (!(whole = take(line))) break;
    } else {
        for (std::string_view line : raw)
            if (!(whole = take(line))) break;
    }
    if (!whole) {
        if (!ownCopy) removeCopy(copyPath);
        return failure(LoadStatus::Cancelled);
    }
    loaded.nulLine = int(packfile::lineOfNul(bytesOf(data)));
    return loaded;
}

bool saveCopy(const QString& copyPath, const QString& copyOf, const QString& target, QString* why) {
    QFile copy(copyPath);
    QByteArray data;
    if (copy.open(QIODevice::ReadOnly)) data = copy.readAll();
    if (copy.error() != QFileDevice::NoError)
        *why = QStringLiteral("Не удаётся прочитать временный файл «%1».").arg(copyOf);
    else if (const fileio::WriteResult written = writeWhole(target, data); !written.ok())
        *why = QString::fromStdString(written.reason());
    else
        why->clear();
    return why->isEmpty();
}

}  // namespace veskor
