// What the main window shows for a chosen error: the name of the faulty field
// by the record letter of the report row.
#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace veskor {

struct FieldCaption {
    QString status;  // for the status bar and the value's hint: "ПУ-1 Фамилия"
    QString label;   // for the label beside the value: " ПУ-1 Фамилия"
};

// Nothing for a letter that names no record class (the blank of the header
// and of the file's structure errors). A field beyond the record's names
// gives the form alone. A "ПАЧК" line of version "1.0" has no УНН: its
// fields are named by what they hold, as its record form marks them.
std::optional<FieldCaption> fieldCaption(QChar recordLetter, int field, const QString& formatVersion);

}  // namespace veskor
