/*
 * Opens a device path as given or a listed port name, as the name decides, and closes a session's
 * port only while a handle is open.
 */
#include "session/port.h"

#include "link/modbusrtu.h"
#include "link/portmap.h"
#include "link/serialport.h"

namespace zsession {

int OpenPort(zlink::ModbusSession& s, const std::string& nameOrPath) {
    if (zlink::IsDevicePath(nameOrPath))
        return zlink::OpenCommDevice(s, nameOrPath, nameOrPath);
    return zlink::OpenCommPort(s, nameOrPath);
}

void ClosePort(zlink::ModbusSession& s) {
    if (s.hComm != zlink::InvalidHandle)
        zlink::CloseCommPort(s);
}

} // namespace zsession
