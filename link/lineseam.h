#pragma once

#include <cstdint>

// A way to run the real transactions over a stream that is not a serial port: one end of a
// socket pair stands behind a session's handle, and a clock of the caller's own measures the
// read and write bounds. Meant for tests and fuzzing: a test puts the unit's answer into the
// other end, runs ReadHoldingRegisters or WriteMultipleRegisters unchanged, and a clock that
// does not sleep makes a short answer end at its bound without waiting real milliseconds.
// Ports opened by OpenSerial never have a clock of their own and keep the real one.
// POSIX only: the seam stands on descriptors and poll(), and the Windows back end has neither;
// its tests run the transactions over a real port instead.
namespace zlink {

// Time and waiting for one stream, in nanoseconds on the clock's own scale.
class LineClock {
  public:
    virtual ~LineClock() = default;
    virtual std::int64_t nowNs() = 0;
    // Waits for `events` (poll bits) on `handle` until `deadlineNs`; returns the events that
    // came, 0 when the deadline passed first, -1 when the wait itself failed.
    virtual int wait(int handle, short events, std::int64_t deadlineNs) = 0;
};

// Puts the open descriptor `fd` behind a session handle: it gets the read and write bounds of a
// port opened with `commTimeout` and is made non-blocking like a port. `clock` (kept, not owned)
// measures its time; nullptr means the real monotonic clock. A stream that is not a terminal has
// nothing to purge, so bytes put into it before a transaction stay and are read as its answer.
// Returns false, with nothing registered, for a time-out a port would refuse. Release the
// handle with CloseSerial (or CloseCommPort).
bool AttachStream(int fd, std::int32_t commTimeout, LineClock* clock);

} // namespace zlink
