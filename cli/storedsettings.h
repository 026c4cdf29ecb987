#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/modbussession.h"

// The window's stored connection settings, read (never written) as the defaults of zrt1ctl:
// on Linux $XDG_CONFIG_HOME/Norvant/ZRT1Setup/1.0.conf, section [Connection]; on Windows the
// registry key HKEY_CURRENT_USER\Software\Norvant\ZRT1Setup\1.0, sub-key Connection. The
// values are decimal text, read by the rules of the window's settings store (Qt's INI format,
// Qt's registry format) so that zrt1ctl starts from what the window would start from.
namespace zcli {

struct StoredConnection {
    std::optional<std::string> port; // "COM1" ...; none when the stored index is outside the list
    int address = 1;                 // 1 to 32, as the window's address spinner shows it
    std::int32_t timeout = zlink::DefaultCommTimeoutMs; // ms
};

// The settings file; on Windows the registry key under HKEY_CURRENT_USER.
std::string SettingsFile();

// The values the window would start with; a missing file, key or value gives the window's
// default, a text that does not convert too, and a value stored as something other than text
// stops loading there, leaving it and the later ones at their defaults. A file the store
// refuses (a section header without its ']') gives the defaults throughout.
StoredConnection LoadStoredConnection(const std::string& file);

} // namespace zcli
