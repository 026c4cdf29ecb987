#pragma once

#include <string>

#include "link/modbussession.h"

// Opening and closing the one port of a session, the same way for every front end.
namespace zsession {

// Opens the port the operator named: a port of the list ("COM1" ... "COM255", on Linux through
// the per-user port map), or a device path as it is (zlink::IsDevicePath: a text with a '/',
// on Windows also "\\.\COM12"). Returns the handle, or zlink::InvalidHandle with the reason
// in LastError; an open failure names the port as "\\.\COMn", or a path as itself. The caller
// stores the handle in hComm.
int OpenPort(zlink::ModbusSession& session, const std::string& nameOrPath);

// Closes the session's port, if one is open, and marks it closed.
void ClosePort(zlink::ModbusSession& session);

} // namespace zsession
