#include "russian_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace language {

bool useRussianLanguage(QCoreApplication& app) {
    // Russian as it is used in Belarus, where the payers are.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Belarus));
    auto* qtTexts = new QTranslator(&app);
    if (!qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    return QCoreApplication::installTranslator(qtTexts);
}

}  // namespace language
