// "Печать": builds the printout of the loaded pack and shows it in the modal
// preview, from which the user prints or saves it.
#pragma once

#include "report_bands.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace veskor::report {

// The library's control number of a file: Windows-1251 file name in, the
// 8-character number out; the empty text when the file cannot be read.
using ControlNumberFunction = std::function<const char*(const char* fileName)>;

struct PrintRequest {
    QStringList lines;       // the document's lines as the text view shows them
    QString formatVersion;   // "1.0" .. "1.3"
    QString sourceFileName;  // the file the user opened
    Signatures signatures;   // from the settings
    int scalePercent = 100;  // the print scale, 75..100
    ControlNumberFunction controlNumber;  // the library's unless a test puts its own
};

// Builds the report and shows the preview modally. When the report cannot
// be built (the control number cannot be had, a sheet count is no whole
// number) or drawing fails, shows "Ошибка принтера!" and returns false.
bool printPack(const PrintRequest& request, QWidget* parent);

}  // namespace veskor::report
