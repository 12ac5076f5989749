// The program's settings file: named after the executable with the extension
// ".INI", in the data folder; one section "MAIN". Copies of the program that
// share the data folder write it in turns, each reading it afresh first
// (folder_lock.h), so that neither undoes what the other saved.
#pragma once

#include <QString>

namespace veskor {

// Keys by the number under which the rest of the program asks for them.
enum class SettingId {
    BossStatus = 1,    // position of the head, printed instead of "Руководитель"
    BossName = 2,      // head's surname and initials
    ButFlat = 3,       // "1": the main tool bar's buttons are flat
    PrinterScale = 4,  // print scale in per cent, 75..100
    BuxName = 5,       // chief accountant
    SdalName = 6,      // who hands the pack over
    ZaplName = 7,      // who filled the forms in
    FilePath = 100,    // folder of the last opened file, with a final separator
};

inline constexpr int kMinScale = 75;
inline constexpr int kMaxScale = 100;

// The settings file's name for an executable.
QString settingsFileFor(const QString& dataFolder, const QString& executablePath);

// The text of one key, read from the file afresh: the key's default when the
// file or the key is absent, and the empty text for an unknown id.
QString readSetting(const QString& settingsFile, int id);

// The print scale: its default when the text is not a whole number, and
// kept within kMinScale..kMaxScale.
int printerScale(const QString& settingsFile);

// How writing the settings went. A file that is there but could not be
// read is never written over: its keys would be lost.
struct SettingsSave {
    QString failure;          // why they were not written, in the user's words; empty when written
    bool unreadable = false;  // not written because the file could not be read

    bool ok() const { return failure.isEmpty(); }
};

// The keys that the dialog "Параметры" edits.
struct ParamSettings {
    QString bossStatus, bossName, buxName, sdalName, zaplName;
    bool flatButtons = true;
    int printerScale = kMaxScale;
    // Why the file could not be read, in the user's words; the keys then
    // hold their defaults. Empty when it was read or is missing.
    QString readFailure;

    static ParamSettings load(const QString& settingsFile);
    // Writes the keys whose values differ from those of `loaded`, what the
    // dialog showed when it read the file, into the file as it is now: a
    // key that another copy of the program saved meanwhile stays. Nothing
    // is written when none differs.
    SettingsSave save(const QString& settingsFile, const ParamSettings& loaded) const;
};

// Remembers the folder of the last opened file, keeping the other keys as
// the file holds them now.
SettingsSave saveFilePath(const QString& settingsFile, const QString& folder);

}  // namespace veskor
