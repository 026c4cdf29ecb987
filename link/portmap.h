#pragma once

#include <string>

namespace zlink {

#if defined(_WIN32)
// The device behind a port name of the port list ("COM1" to "COM255"): the system's own
// communications device, "\\.\COMn".
std::string DeviceForPort(const std::string& portName);
#else
// The folder of the per-user port map: $XDG_CONFIG_HOME/Norvant/ZRT1Setup/ports, with
// ~/.config standing in for an unset XDG_CONFIG_HOME.
std::string PortMapFolder();

// The device behind a port name of the port list ("COM1" to "COM255"): an entry of that name
// in the port map (a symlink or a device node) when there is one, else /dev/ttyS<n-1>.
std::string DeviceForPort(const std::string& portName);
#endif

} // namespace zlink
