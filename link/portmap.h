#pragma once

#include <string>

namespace zlink {

// The port list offers "COM1" to "COM" PortCount, on every system.
constexpr int PortCount = 255;

// The name of port `number` (1 to PortCount) in the port list: "COM" and the number.
std::string PortName(int number);

// Whether the operator's text names a device itself rather than a port of the list: a text
// with a '/' on every system, and on Windows also the device namespace form "\\.\NAME".
bool IsDevicePath(const std::string& text);

#if defined(_WIN32)
// The device behind a port name of the port list ("COM1" to "COM255"): the system's own
// communications device, "\\.\COMn".
std::string DeviceForPort(const std::string& portName);
#else
// The tool's per-user folder: $XDG_CONFIG_HOME/Norvant/ZRT1Setup, with ~/.config standing in
// for an unset, empty or relative XDG_CONFIG_HOME. The settings file and the port map live in it.
std::string UserConfigFolder();

// The per-user settings file of the window, which zrt1ctl reads too: 1.0.conf in
// UserConfigFolder().
std::string SettingsFilePath();

// The folder of the per-user port map: the "ports" folder in UserConfigFolder().
std::string PortMapFolder();

// The device behind a port name of the port list ("COM1" to "COM255"): an entry of that name
// in the port map (a symlink or a device node) when there is one, else /dev/ttyS<n-1>.
std::string DeviceForPort(const std::string& portName);
#endif

} // namespace zlink
