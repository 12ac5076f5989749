// Settings files in the INI layout: "[SECTION]" lines followed by
// "Key=Value" lines, Windows-1251 text with CR LF line ends. Section and key
// names match without regard to case; values lose their surrounding blanks.
// Writing keeps every other line of the file as it was, and never touches a
// file that is there but could not be read: its keys would be lost.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ini {

class IniFile {
public:
    // Reads the file; a missing file reads as empty, and so does one that
    // is there but cannot be read.
    explicit IniFile(QString path);

    // Why a file that is there could not be read, in the user's words;
    // empty when it was read or is missing.
    const QString& readFailure() const { return readFailure_; }

    // The value of a key, or nothing when the section or the key is absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    bool hasSection(const QString& section) const { return findSection(section) >= 0; }

    // Changes a key, adding it (and its section) when absent. A line break
    // in the value, which the layout cannot hold, becomes a blank.
    void setValue(const QString& section, const QString& key, const QString& value);

    // Writes the file whole (file_output/whole_file.h); false, and why in
    // the user's words, when it was not written. A file that could not be
    // read is not written.
    bool save(QString* why = nullptr) const;

private:
    // Index of the key's line within the section, or -1.
    qsizetype findKey(qsizetype sectionLine, const QString& key) const;
    qsizetype findSection(const QString& section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;

    QString path_;
    QStringList lines_;
    QString readFailure_;
};

// Reads one key of a file without keeping the file.
std::optional<QString> readValue(const QString& path, const QString& section, const QString& key);

}  // namespace ini
