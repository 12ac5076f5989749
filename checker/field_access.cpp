#include "field_access.h"

#include "codec/cp1251_qt.h"
#include "pack_file/pack_format.h"

namespace veskor {

QString fieldOf(const QString& line, int field, FieldMode mode) {
    // Field 0 reads like field 1: no field is skipped.
    return codec::toQString(packfile::fieldValue(codec::fromQString(line), std::max(field, 1), mode));
}

QString versionFromHeader(const QString& headerLine, const QString& current) {
    const QString named = fieldOf(headerLine, 2);
    return packfile::versionOf(codec::fromQString(named)) ? named : current;
}

}  // namespace veskor
