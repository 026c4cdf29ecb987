#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The serial port of a Modbus session: raw 19200 8N1, exclusive, with reads and writes bounded
// by time-outs derived from one setting. No Qt. One back end per system, chosen at build time:
// serialport_posix.cpp (termios + ppoll) and serialport_win32.cpp (communications device API).
namespace zlink {

// The value of a port handle that names no open port.
constexpr int InvalidHandle = -1;

// Read and write bounds of an open port, all in milliseconds.
struct CommTimeouts {
    std::int64_t readInterval = 0;  // longest gap between received bytes; 0: no gap limit
    std::int64_t readPerByte = 0;   // total read bound, per requested byte
    std::int64_t readConstant = 0;  // total read bound, constant part
    std::int64_t writePerByte = 0;  // total write bound, per byte
    std::int64_t writeConstant = 0; // total write bound, constant part
};

// The bounds for a session time-out of `commTimeout` ms. A negative time-out cannot be
// honoured (it would make the total bound of a read negative or meaningless): `valid` is
// false then and the port refuses to open.
struct TimeoutPlan {
    bool valid = false;
    CommTimeouts timeouts;
};
TimeoutPlan TimeoutsFor(std::int32_t commTimeout);

// Outcome of an I/O call: `ok` false means the port itself failed (hang-up, I/O error, device
// gone). A plain time-out is ok with fewer bytes than asked.
struct IoResult {
    bool ok = true;
    std::size_t count = 0;
};

enum class OpenError { None, Open, LineSettings, Timeouts };

struct OpenResult {
    int handle = InvalidHandle;
    OpenError error = OpenError::None;
};

// Opens `devicePath` for exclusive use and applies the line settings and `timeouts`.
// Exclusive means, on POSIX: an advisory lock on the device (holds across symlinks and for
// root) plus the terminal's own exclusive mode; on Windows: an open without sharing. On failure
// nothing stays open.
OpenResult OpenSerial(const std::string& devicePath, const TimeoutPlan& timeouts);

// Releases the port; a failure to close is ignored.
void CloseSerial(int handle);

// Discards everything waiting in both directions.
void PurgeSerial(int handle);

// Writes `length` bytes, bounded by the write time-out of the port.
IoResult WriteSerial(int handle, const std::uint8_t* data, std::size_t length);

// Reads up to `length` bytes: ends on `length` bytes, on a gap longer than the read interval
// after at least one byte, or when the total read bound for `length` bytes has passed.
IoResult ReadSerial(int handle, std::uint8_t* data, std::size_t length);

} // namespace zlink
