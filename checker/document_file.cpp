#include "document_file.h"

#include "codec/cp1251.h"
#include "codec/cp1251_qt.h"
#include "pack_file/pack_text.h"

#include <QFile>
#include <QSaveFile>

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

bool writeAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(data) == data.size() && file.commit();
}

}  // namespace

bool removeCopy(const QString& copyPath) {
    QFile copy(copyPath);
    if (!copy.exists()) return true;
    copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner);
    return copy.remove() || !copy.exists();
}

LoadedDocument loadDocument(const QString& fileName, const QString& copyPath) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return failure(LoadStatus::CannotOpen);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return failure(LoadStatus::CannotOpen);
    file.close();

    if (!removeCopy(copyPath)) return failure(LoadStatus::CannotDeleteCopy);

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
    if (!writeAtomically(copyPath, copy)) return failure(LoadStatus::CannotWriteCopy);

    LoadedDocument loaded;
    loaded.status = LoadStatus::Loaded;
    const auto take = [&loaded](std::string_view line) {
        loaded.lines.append(codec::toQString(line));
        loaded.records.append(frames::recordOfLine(line));
    };
    loaded.lines.reserve(qsizetype(raw.size()));
    if (page == packfile::CodePage::Cp866) {
        for (const std::string& line : converted) take(line);
    } else {
        for (std::string_view line : raw) take(line);
    }
    loaded.nulLine = int(packfile::lineOfNul(bytesOf(data)));
    return loaded;
}

bool saveCopy(const QString& copyPath, const QString& target) {
    QFile copy(copyPath);
    if (!copy.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = copy.readAll();
    if (copy.error() != QFileDevice::NoError) return false;
    return writeAtomically(target, data);
}

}  // namespace veskor
