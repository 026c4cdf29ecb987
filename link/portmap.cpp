#include "link/portmap.h"

#if !defined(_WIN32)
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace zlink {

std::string PortName(int number) {
    return "COM" + std::to_string(number);
}

bool IsDevicePath(const std::string& text) {
    if (text.find('/') != std::string::npos)
        return true;
#if defined(_WIN32)
    return text.compare(0, 4, "\\\\.\\") == 0;
#else
    return false;
#endif
}

#if defined(_WIN32)

std::string DeviceForPort(const std::string& portName) {
    // The device namespace reaches every port, COM10 and above included.
    return "\\\\.\\" + portName;
}

#else

std::string UserConfigFolder() {
    std::string base;
    // A relative XDG_CONFIG_HOME is no folder at all and is ignored, as the base-directory
    // convention asks; the window, zrt1ctl and zrt1-sim all agree on the folder through this.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = "/.config";
    return base + "/Norvant/ZRT1Setup";
}

std::string SettingsFilePath() {
    return UserConfigFolder() + "/1.0.conf";
}

std::string PortMapFolder() {
    return UserConfigFolder() + "/ports";
}

std::string DeviceForPort(const std::string& portName) {
    // An entry of the map wins even when it dangles: opening it then fails with a message
    // that names the operator's port, instead of quietly reaching another device.
    const std::string mapped = PortMapFolder() + "/" + portName;
    struct stat st {};
    if (lstat(mapped.c_str(), &st) == 0)
        return mapped;

    if (portName.size() > 3 && portName.compare(0, 3, "COM") == 0) {
        int number = 0;
        for (std::size_t i = 3; i < portName.size(); ++i) {
            const char c = portName[i];
            if (c < '0' || c > '9' || number > 100000)
                return mapped;
            number = number * 10 + (c - '0');
        }
        if (number >= 1)
            return "/dev/ttyS" + std::to_string(number - 1);
    }
    return mapped;
}

#endif

} // namespace zlink
