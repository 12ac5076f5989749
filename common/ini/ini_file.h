// Settings files in the INI layout: "[SECTION]" lines followed by
// "Key=Value" lines, Windows-1251 text with CR LF line ends. Section and key
// names match without regard to case; values lose their surrounding blanks.
// Writing keeps every other line of the file as it was.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ini {

class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit IniFile(QString path);

    // The value of a key, or nothing when the section or the key is absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    bool hasSection(const QString& section) const { return findSection(section) >= 0; }

    // Changes a key, adding it (and its section) when absent. A line break
    // in the value, which the layout cannot hold, becomes a blank.
    void setValue(const QString& section, const QString& key, const QString& value);

    // Writes the file through a temporary copy that replaces it only when
    // complete. False when it could not be written.
    bool save() const;

private:
    // Index of the key's line within the section, or -1.
    qsizetype findKey(qsizetype sectionLine, const QString& key) const;
    qsizetype findSection(const QString& section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;

    QString path_;
    QStringList lines_;
};

// Reads one key of a file without keeping the file.
std::optional<QString> readValue(const QString& path, const QString& section, const QString& key);

}  // namespace ini
