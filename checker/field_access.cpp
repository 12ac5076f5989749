#include "field_access.h"

#include "codec/cp1251.h"
#include "pack_file/pack_format.h"

namespace veskor {

QString fieldOf(const QString& line, int field, FieldMode mode) {
    // Field 0 reads like field 1: no field is skipped.
    const std::string text = codec::fromUtf8(line.toStdString());
    const std::string utf8 = codec::toUtf8(packfile::fieldValue(text, std::max(field, 1), mode));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString versionFromHeader(const QString& headerLine, const QString& current) {
    const QString named = fieldOf(headerLine, 2);
    return packfile::versionOf(codec::fromUtf8(named.toStdString())) ? named : current;
}

}  // namespace veskor
