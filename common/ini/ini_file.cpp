#include "ini/ini_file.h"

#include "codec/cp1251_qt.h"

#include <QFile>
#include <QSaveFile>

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

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    lines_ = codec::toQString(std::string_view(bytes.constData(), bytes.size())).split(u'\n');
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

bool IniFile::save() const {
    std::string text;
    for (const QString& line : lines_) {
        text += codec::fromQString(line);
        text += "\r\n";
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.data(), qint64(text.size()));
    return file.commit();
}

std::optional<QString> readValue(const QString& path, const QString& section, const QString& key) {
    return IniFile(path).value(section, key);
}

}  // namespace ini
