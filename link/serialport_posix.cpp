#include "link/serialport.h"

#include "link/lineseam.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <unordered_map>

namespace zlink {
namespace {

// POSIX keeps no read or write time-outs with a descriptor, so the bounds applied at open
// are kept here, by handle, for as long as the port is open. A stream attached for tests may
// bring a clock of its own; ports never do.
struct HandleState {
    CommTimeouts timeouts;
    LineClock* clock = nullptr;
};

std::mutex g_handlesLock;
std::unordered_map<int, HandleState> g_handles;

HandleState stateOf(int handle) {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    auto it = g_handles.find(handle);
    return it == g_handles.end() ? HandleState{} : it->second;
}

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::int64_t nowNs(LineClock* clock) {
    return clock ? clock->nowNs() : monotonicNs();
}

constexpr std::int64_t NsPerMs = 1000000LL;

// Waits for `events` on `handle` until `deadlineNs`. Returns the revents, 0 on time-out,
// -1 on a failure of the wait itself.
int waitFor(LineClock* clock, int handle, short events, std::int64_t deadlineNs) {
    if (clock)
        return clock->wait(handle, events, deadlineNs);
    for (;;) {
        const std::int64_t left = deadlineNs - monotonicNs();
        if (left <= 0)
            return 0;
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(left / 1000000000LL);
        ts.tv_nsec = static_cast<long>(left % 1000000000LL);
        pollfd pfd{handle, events, 0};
        const int r = ppoll(&pfd, 1, &ts, nullptr);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            continue; // the loop re-checks the clock, so an early wake-up costs nothing
        return pfd.revents;
    }
}

bool applyLineSettings(int handle) {
    // Built from an all-zero record, never from the port's current state: raw 8N1, receiver on,
    // modem control lines ignored, no flow control, no character translation, NUL delivered.
    termios tio{};
    tio.c_cflag = CS8 | CREAD | CLOCAL;
    if (cfsetispeed(&tio, B19200) != 0 || cfsetospeed(&tio, B19200) != 0)
        return false;
    if (tcsetattr(handle, TCSANOW, &tio) != 0)
        return false;
    // DTR and RTS stay off for as long as the port is open. Pseudo-terminals have no modem
    // lines and refuse the request; that is no reason to refuse the port.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(handle, TIOCMBIC, &lines);
    return true;
}

} // namespace

OpenResult OpenSerial(const std::string& devicePath, const TimeoutPlan& timeouts) {
    OpenResult result;
    const int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = OpenError::Open;
        return result;
    }
    // The advisory lock sits on the device itself, so it also holds against an open through
    // another name (a symlink of the port map) and against root, whom the terminal's own
    // exclusive mode does not stop.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        result.error = OpenError::Open;
        return result;
    }
    (void)ioctl(fd, TIOCEXCL); // refused by anything that is not a terminal: caught below
    if (!applyLineSettings(fd)) {
        CloseSerial(fd);
        result.error = OpenError::LineSettings;
        return result;
    }
    if (!timeouts.valid) {
        CloseSerial(fd);
        result.error = OpenError::Timeouts;
        return result;
    }
    {
        std::lock_guard<std::mutex> guard(g_handlesLock);
        g_handles[fd] = HandleState{timeouts.timeouts, nullptr};
    }
    result.handle = fd;
    return result;
}

bool AttachStream(int fd, std::int32_t commTimeout, LineClock* clock) {
    const TimeoutPlan plan = TimeoutsFor(commTimeout);
    if (fd < 0 || !plan.valid)
        return false;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    std::lock_guard<std::mutex> guard(g_handlesLock);
    g_handles[fd] = HandleState{plan.timeouts, clock};
    return true;
}

void CloseSerial(int handle) {
    if (handle < 0)
        return;
    {
        std::lock_guard<std::mutex> guard(g_handlesLock);
        g_handles.erase(handle);
    }
    // Leave the terminal open to others again: a peer that keeps its own descriptor (a
    // pseudo-terminal's other end) would otherwise keep the exclusive mode alive.
    (void)ioctl(handle, TIOCNXCL);
    close(handle);
}

void PurgeSerial(int handle) {
    (void)tcflush(handle, TCIOFLUSH);
}

IoResult WriteSerial(int handle, const std::uint8_t* data, std::size_t length) {
    IoResult result;
    const HandleState state = stateOf(handle);
    const CommTimeouts& t = state.timeouts;
    const std::int64_t deadline =
        nowNs(state.clock) +
        (t.writePerByte * static_cast<std::int64_t>(length) + t.writeConstant) * NsPerMs;
    while (result.count < length) {
        const ssize_t n = write(handle, data + result.count, length - result.count);
        if (n > 0) {
            result.count += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            result.ok = false;
            return result;
        }
        const int ev = waitFor(state.clock, handle, POLLOUT, deadline);
        if (ev == 0)
            return result; // the write time-out: not a failure of the port
        if (ev < 0 || (ev & (POLLERR | POLLHUP | POLLNVAL))) {
            result.ok = false;
            return result;
        }
    }
    return result;
}

IoResult ReadSerial(int handle, std::uint8_t* data, std::size_t length) {
    IoResult result;
    const HandleState state = stateOf(handle);
    const CommTimeouts& t = state.timeouts;
    const std::int64_t start = nowNs(state.clock);
    const std::int64_t totalDeadline =
        start + (t.readPerByte * static_cast<std::int64_t>(length) + t.readConstant) * NsPerMs;
    std::int64_t lastByte = 0;
    while (result.count < length) {
        std::int64_t deadline = totalDeadline;
        if (result.count > 0 && t.readInterval > 0) {
            const std::int64_t gapDeadline = lastByte + t.readInterval * NsPerMs;
            if (gapDeadline < deadline)
                deadline = gapDeadline;
        }
        const int ev = waitFor(state.clock, handle, POLLIN, deadline);
        if (ev == 0)
            break; // a time-out delivers what has arrived, possibly nothing
        if (ev < 0) {
            result.ok = false;
            return result;
        }
        if (ev & POLLIN) {
            const ssize_t n = read(handle, data + result.count, length - result.count);
            if (n > 0) {
                result.count += static_cast<std::size_t>(n);
                lastByte = nowNs(state.clock);
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // End of file or an error on a terminal: the line is gone.
            result.ok = false;
            return result;
        }
        // Hang-up or error with nothing left to read.
        result.ok = false;
        return result;
    }
    return result;
}

} // namespace zlink
