/*
 * Converts between Windows-1251 bytes and QString by way of UTF-8: the codec does the code page
 * work, and Qt handles only UTF-8.
 */
#include "codec/cp1251_qt.h"

#include <QByteArray>

#include "codec/cp1251.h"

namespace codec {

QString toQString(std::string_view cp1251) {
    const std::string utf8 = toUtf8(cp1251);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string fromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return fromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

}  // namespace codec
