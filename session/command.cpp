/*
 * Sends one command as a single-register write of its wire-order value; a write count of 1 means
 * done.
 */
#include "session/command.h"

#include "device/registers.h"
#include "link/modbusrtu.h"

namespace zsession {

LinkStatus SendCommand(zlink::ModbusSession& s, std::uint16_t command) {
    const std::uint16_t word = zlink::ToWireOrder(command);
    return StatusOf(zlink::WriteMultipleRegisters(s, s.hComm, zdevice::RegCommand, &word, 1), 1);
}

} // namespace zsession
