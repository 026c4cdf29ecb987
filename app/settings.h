#pragma once

#include <QString>
#include <cstdint>

#include "link/modbussession.h"

namespace zapp {

// The three connection values kept between runs, in the per-user settings store:
// $XDG_CONFIG_HOME/Norvant/ZRT1Setup/1.0.conf, section [Connection], each as decimal text; on
// Windows the registry key HKEY_CURRENT_USER\Software\Norvant\ZRT1Setup\1.0, sub-key
// Connection, string values.
struct StoredSettings {
    std::int32_t commPort = 0;                          // index into the port list, 0 is COM1
    std::int32_t rtuAddr = 1;                           // unit address
    std::int32_t timeout = zlink::DefaultCommTimeoutMs; // serial time-out, ms
};

// The settings file (on Windows: the registry key, as QSettings names it). Loading and saving
// create it, so the store exists after the first start even before anything is saved.
QString SettingsFilePath();

// Reads the stored values. Missing values and texts that do not convert give the defaults; a
// value of another type than text stops loading there, leaving it and the later values at their
// defaults. Never fails loudly.
StoredSettings LoadSettings();

// Writes the three values as decimal text; failures are silent.
void SaveSettings(std::int32_t commPort, std::int32_t rtuAddr, std::int32_t timeout);

} // namespace zapp
