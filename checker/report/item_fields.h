// The fields of a document line as the printout reads them.
#pragma once

#include <QString>
#include <QStringList>

namespace veskor::report {

// The fields of an item (a document line as written, or a marker): the
// texts between the "=" separators. Field 1, the tag, loses one leading "<".
// A last field written without its closing "=" keeps all its characters
// except one trailing ">", the end of its unit; the ">" written after the
// last "=" is no field.
class ItemFields {
public:
    explicit ItemFields(const QString& item);

    // Field n (from 1); the empty text past the last field.
    QString operator[](int n) const;
    int count() const { return int(fields_.size()); }

private:
    QStringList fields_;
};

// Whether an item is the first line of a document of the form `formCode`
// ("ПУ-2", "ПУ-3"), written with or without the "<" of its unit.
bool startsDocument(const QString& item, const QString& formCode);

}  // namespace veskor::report
