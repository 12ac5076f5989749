#include "error_display.h"

#include "codec/cp1251_qt.h"
#include "pack_file/pack_format.h"

namespace veskor {
namespace {

using packfile::Record;

std::optional<Record> recordOfLetter(QChar letter) {
    const std::string byte = codec::fromQString(QString(letter));
    for (int r = 0; r < packfile::kRecordCount; ++r) {
        const auto record = Record(r);
        if (record != Record::Header && byte.size() == 1 && packfile::recordLetter(record) == byte[0]) return record;
    }
    return std::nullopt;
}

// The form that a record's fields are shown under; the pack's own records
// are shown by their field names alone.
QString formOf(Record record) {
    switch (record) {
    case Record::Pu1: return QStringLiteral("ПУ-1 ");
    case Record::Pu2:
    case Record::Movement: return QStringLiteral("ПУ-2 ");
    case Record::Pu3:
    case Record::Accrual:
    case Record::Seniority: return QStringLiteral("ПУ-3 ");
    default: return {};
    }
}

// The program has always shown one name differently from the check report.
QString nameOf(Record record, int field) {
    if (record == Record::Accrual && field == 5) return QStringLiteral("Страхрвых взносов");
    return codec::toQString(packfile::fieldName(record, field));
}

}  // namespace

std::optional<FieldCaption> fieldCaption(QChar recordLetter, int field, const QString& formatVersion) {
    const auto record = recordOfLetter(recordLetter);
    if (!record) return std::nullopt;
    // The names follow the layout with the УНН, field 2.
    if (*record == Record::Pack && formatVersion == QLatin1String("1.0") && field >= 2) ++field;
    const QString status = formOf(*record) + nameOf(*record, field);
    return FieldCaption{status, u' ' + status};
}

}  // namespace veskor
