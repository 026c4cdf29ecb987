#pragma once

#include <cstdint>
#include <string>

#include "link/linkfailure.h"
#include "link/linktrace.h"
#include "link/serialport.h"

namespace zlink {

// The serial time-out, in ms, of a session whose settings name none.
constexpr std::int32_t DefaultCommTimeoutMs = 100;

// The state of one Modbus session with a unit: the open port, the slave address, the
// time-out setting, the request and answer buffers and the reason and kind of the last failure.
// The window owns one of these for the whole run of the program.
struct ModbusSession {
    static constexpr int FrameSize = 300;

    int hComm = InvalidHandle; // the open port, InvalidHandle while none is open
    std::uint8_t MbAddr = 0;   // slave address put into every request
    std::int32_t CommTimeout = DefaultCommTimeoutMs; // serial time-out in ms, applied on open
    std::string LastError; // reason of the last failure, as the operator reads it
    // The kind of that failure, set together with LastError. Like LastError it stays as it is
    // when a later call succeeds: the result of a call tells whether it failed.
    LinkFailure LastFailure = LinkFailure::None;
    std::uint8_t TxFrame[FrameSize] = {};
    std::uint8_t RxFrame[FrameSize] = {};
    // Registers carried by the answer in RxFrame when the last transaction was an accepted
    // read; 0 otherwise. Only these are offered as register values.
    int RxRegisters = 0;
    // The frame trace: called with every request and every answer while set.
    TraceHook Trace = nullptr;
    void* TraceContext = nullptr;
};

} // namespace zlink
