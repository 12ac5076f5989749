/*
 * Reads and writes the "MAIN" section of the settings file through a table that pairs each
 * SettingId with its key name and default text. ParamSettings::load reads the dialog's keys in one
 * pass without a lock. ParamSettings::save and saveFilePath reopen the file under the folder lock
 * and set only their own keys, so keys another copy saved meanwhile stay.
 */
#include "settings.h"

#include "folder_lock.h"
#include "ini/ini_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

namespace veskor {
namespace {

const QString kSection = QStringLiteral("MAIN");

struct Key {
    SettingId id;
    const char* name;
    const char* fallback;
};

// Each SettingId has an entry here, so valueOf and setKey use keyOf's result unchecked; only
// readSetting, taking any int, can ask for an absent id.
constexpr Key kKeys[] = {
    {SettingId::BossStatus, "BossStatus", ""}, {SettingId::BossName, "BossName", ""},
    {SettingId::ButFlat, "ButFlat", "1"},      {SettingId::PrinterScale, "PrinterScale", "100"},
    {SettingId::BuxName, "BuxName", ""},       {SettingId::SdalName, "SdalName", ""},
    {SettingId::ZaplName, "ZaplName", ""},     {SettingId::FilePath, "FilePath", ""},
};

const Key* keyOf(int id) {
    const auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [id](const Key& k) { return int(k.id) == id; });
    return it == std::end(kKeys) ? nullptr : it;
}

QString valueOf(const ini::IniFile& file, SettingId id) {
    const Key* key = keyOf(int(id));
    return file.value(kSection, QLatin1String(key->name), QLatin1String(key->fallback));
}

// Text that is not a whole number gives kMaxScale; a number is clamped: "60" gives 75, "120" gives
// 100.
int scaleOf(const QString& text) {
    bool ok = false;
    const int scale = text.toInt(&ok, 10);
    return ok ? std::clamp(scale, kMinScale, kMaxScale) : kMaxScale;
}

void setKey(ini::IniFile& file, SettingId id, const QString& value) {
    file.setValue(kSection, QLatin1String(keyOf(int(id))->name), value);
}

// unreadable is set only when saving failed and the file had a read failure.
SettingsSave saveFile(const ini::IniFile& file) {
    SettingsSave result;
    if (!file.save(&result.failure)) result.unreadable = !file.readFailure().isEmpty();
    return result;
}

// The keys the dialog edits, as the file holds them.
using KeyTexts = std::array<std::pair<SettingId, QString>, 7>;

// save builds both sides with this function, so equal indexes name the same key; the scale is
// clamped first, so 120 and 100 compare equal.
KeyTexts textsOf(const ParamSettings& s) {
    return {{{SettingId::BossName, s.bossName},
             {SettingId::BuxName, s.buxName},
             {SettingId::SdalName, s.sdalName},
             {SettingId::ZaplName, s.zaplName},
             {SettingId::BossStatus, s.bossStatus},
             {SettingId::ButFlat, s.flatButtons ? QStringLiteral("1") : QStringLiteral("0")},
             {SettingId::PrinterScale, QString::number(std::clamp(s.printerScale, kMinScale, kMaxScale))}}};
}

// The settings file's folder, locked while the file is read and written.
FolderLock lockFor(const QString& settingsFile) {
    return FolderLock(QFileInfo(settingsFile).absolutePath());
}

}  // namespace

// Data folder "/data" with "/opt/checker" gives "/data/checker.INI"; completeBaseName keeps inner
// dots: "a.b.exe" gives "a.b.INI".
QString settingsFileFor(const QString& dataFolder, const QString& executablePath) {
    return QDir(dataFolder).filePath(QFileInfo(executablePath).completeBaseName() + QStringLiteral(".INI"));
}

QString readSetting(const QString& settingsFile, int id) {
    const Key* key = keyOf(id);
    if (!key) return {};
    return ini::readValue(settingsFile, kSection, QLatin1String(key->name)).value_or(QLatin1String(key->fallback));
}

int printerScale(const QString& settingsFile) {
    return scaleOf(readSetting(settingsFile, int(SettingId::PrinterScale)));
}

ParamSettings ParamSettings::load(const QString& settingsFile) {
    const ini::IniFile file(settingsFile);
    ParamSettings s;
    s.bossStatus = valueOf(file, SettingId::BossStatus);
    s.bossName = valueOf(file, SettingId::BossName);
    s.buxName = valueOf(file, SettingId::BuxName);
    s.sdalName = valueOf(file, SettingId::SdalName);
    s.zaplName = valueOf(file, SettingId::ZaplName);
    // Only the exact text "1" makes the buttons flat.
    s.flatButtons = valueOf(file, SettingId::ButFlat) == u"1";
    s.printerScale = scaleOf(valueOf(file, SettingId::PrinterScale));
    s.readFailure = file.readFailure();
    return s;
}

SettingsSave ParamSettings::save(const QString& settingsFile, const ParamSettings& loaded) const {
    const KeyTexts edited = textsOf(*this), before = textsOf(loaded);
    // Nothing changed: returns before taking the lock or opening the file.
    if (edited == before) return {};
    const FolderLock lock = lockFor(settingsFile);
    ini::IniFile file(settingsFile);
    for (std::size_t k = 0; k < edited.size(); ++k)
        if (edited[k].second != before[k].second) setKey(file, edited[k].first, edited[k].second);
    return saveFile(file);
}

// Unlike save, writes the key even when it already holds that folder.
SettingsSave saveFilePath(const QString& settingsFile, const QString& folder) {
    const FolderLock lock = lockFor(settingsFile);
    ini::IniFile file(settingsFile);
    setKey(file, SettingId::FilePath, folder);
    return saveFile(file);
}

}  // namespace veskor
