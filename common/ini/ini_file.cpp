#include "ini/ini_file.h"

#include "codec/cp1251_qt.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "input_file/input_file.h"

#include <QFile>

#include <cerrno>

namespace ini {
namespace {

bool isSectionLine(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
}

QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    return t.mid(1, t.size() - 2).trimmed();
}

// The key of a "Key=Value" line; empty for a line that holds none.
QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq <= 0 ? QString() : line.left(eq).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString oneLine(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

// No settings file comes near this; a larger one is not read into memory.
constexpr std::size_t kMostSettingsBytes = 1 << 20;

// The file's bytes, or the system's error number; ENOENT for a file that
// is not there. A link is followed as a write follows it: another user's
// link is no settings of this user's, and a write replaces it. Only a
// regular file is read, never waiting on a pipe or device.
int readAll(const QString& path, std::string& bytes) {
    int error = 0;
    const std::filesystem::path file = fileio::writtenFile(QFile::encodeName(path).toStdString(), error);
    if (error != 0) return error;
    error = fileio::readWholeFile(file.string(), bytes, kMostSettingsBytes, false);
    return error == ELOOP ? ENOENT : error;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    std::string bytes;
    if (const int error = readAll(path_, bytes)) {
        if (error != ENOENT)
            readFailure_ = QStringLiteral("Файл не удаётся прочитать. ") + QString::fromStdString(fileio::reasonText(error));
        return;
    }
    lines_ = codec::toQString(bytes).split(u'\n');
    for (QString& line : lines_)
        if (line.endsWith(u'\r')) line.chop(1);
    if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

qsizetype IniFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (isSectionLine(lines_[i]) && sameName(sectionName(lines_[i]), section)) return i;
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype sectionLine) const {
    qsizetype end = sectionLine + 1;
    while (end < lines_.size() && !isSectionLine(lines_[end])) ++end;
    return end;
}

qsizetype IniFile::findKey(qsizetype sectionLine, const QString& key) const {
    const qsizetype end = sectionEnd(sectionLine);
    for (qsizetype i = sectionLine + 1; i < end; ++i)
        if (sameName(keyOf(lines_[i]), key)) return i;
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const qsizetype s = findSection(section);
    if (s < 0) return std::nullopt;
    const qsizetype k = findKey(s, key);
    if (k < 0) return std::nullopt;
    const QString& line = lines_[k];
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QString line = key + u'=' + oneLine(value);
    const qsizetype s = findSection(section);
    if (s < 0) {
        lines_.append(u'[' + section + u']');
        lines_.append(line);
        return;
    }
    const qsizetype k = findKey(s, key);
    if (k >= 0) {
        lines_[k] = keyOf(lines_[k]) + u'=' + oneLine(value);
        return;
    }
    // After the section's last non-blank line, so a blank line that
    // separates it from the next section stays where it is.
    qsizetype at = sectionEnd(s);
    while (at > s + 1 && lines_[at - 1].trimmed().isEmpty()) --at;
    lines_.insert(at, line);
}

bool IniFile::save(QString* why) const {
    const auto failed = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!readFailure_.isEmpty())
        return failed(readFailure_ + QStringLiteral(" Чтобы его содержимое не пропало, он не перезаписан."));
    std::string text;
    for (const QString& line : lines_) {
        text += codec::fromQString(line);
        text += "\r\n";
    }
    const fileio::WriteResult written = fileio::writeWholeFile(QFile::encodeName(path_).toStdString(), text);
    return written.ok() || failed(QString::fromStdString(written.reason()));
}

std::optional<QString> readValue(const QString& path, const QString& section, const QString& key) {
    return IniFile(path).value(section, key);
}

}  // namespace ini
