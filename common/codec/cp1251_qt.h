// The codec at the programs' Qt edge: Windows-1251 text to QString and back.
// Apart from the codec itself, because the validation library links that
// and never Qt.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace codec {

// Windows-1251 -> QString. The unassigned byte 0x98 becomes U+FFFD.
QString toQString(std::string_view cp1251);

// QString -> Windows-1251. A character the code page lacks becomes '?'.
std::string fromQString(const QString& text);

}  // namespace codec
