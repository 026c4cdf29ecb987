#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/modbussession.h"

// The Modbus RTU master: the port session of a ModbusSession, the CRC, and the two functions
// the tool uses, 3 (Read Holding Registers) and 16 (Write Multiple Registers).
// Results are values, never exceptions: the register count on success, 0 when the exchange
// took place but brought no usable answer, -1 when the port itself failed; the kind of a
// failure is left in LastFailure and its reason in LastError.
namespace zlink {

// CRC-16/MODBUS (reflected 0xA001, start 0xFFFF); the low byte goes first on the wire.
std::uint16_t ModbusCrc16(const std::uint8_t* data, std::size_t length);

// The path the open-failure message shows for a port name: "\\.\" and the name.
std::string DevicePathText(const std::string& portName);

// Opens and configures the device `devicePath` with the session's CommTimeout. Returns the
// handle, or InvalidHandle with the kind in LastFailure and the reason in LastError, where an
// open failure names the port as `shownPath`. The caller stores the handle in hComm.
int OpenCommDevice(ModbusSession& session, const std::string& devicePath,
                   const std::string& shownPath);

// Opens the port named `portName` ("COM1" ... "COM255"): the device behind that name, shown as
// "\\.\" and the name.
int OpenCommPort(ModbusSession& session, const std::string& portName);

// Closes the session's port and marks it closed.
void CloseCommPort(ModbusSession& session);

// Reads `count` holding registers from `first` of the unit at MbAddr. On success the answer
// stays in RxFrame as received: register k is at bytes 3 + 2k (high) and 4 + 2k (low).
int ReadHoldingRegisters(ModbusSession& session, int port, std::uint16_t first,
                         std::uint16_t count);

// Writes `count` registers from `first`; `values` are already in wire order (high byte first
// in memory) and are copied unchanged into the request.
int WriteMultipleRegisters(ModbusSession& session, int port, std::uint16_t first,
                           const std::uint16_t* values, std::uint16_t count);

// Register k of the last read answer in RxFrame, in host order. Only an answer that the read
// accepted carries registers, and only until the next transaction: after a failed read, after a
// write, or for a k outside 0 to count - 1 of that read, the result is 0.
std::uint16_t AnswerRegister(const ModbusSession& session, int k);

// A value in wire order: its two bytes exchanged as they must lie in memory for the write.
std::uint16_t ToWireOrder(std::uint16_t value);

} // namespace zlink
