// Both programs speak Russian whatever the machine's locale: dates, numbers,
// calendars and day names in the Russian locale, and Qt's own texts (the
// buttons of its dialogs, the menus of its edits) from Qt's Russian
// translations, which the setup script installs.
#pragma once

class QCoreApplication;

namespace language {

// Before any window is made. False when Qt's translations could not be
// found; the program then shows Qt's own texts in English.
bool useRussianLanguage(QCoreApplication& app);

}  // namespace language
