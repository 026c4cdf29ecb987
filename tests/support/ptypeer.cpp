/*
 * Gives a test the master side of a pseudo-terminal, whose slave path the code under test opens as
 * if it were a serial device. The constructor opens and unlocks the master, then keeps its own
 * descriptor on the slave, set to raw mode. receive and send loop over the master, using poll and
 * coping with partial reads and writes. hangUp closes both descriptors and sets them to -1, after
 * which receive and send return at once. The destructor also calls hangUp, so calling it earlier
 * in a test does no harm.
 */
#include "tests/support/ptypeer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace ztest {

PtyPeer::PtyPeer() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // ptsname may return data that a later call overwrites, so its result is copied into the
    // string at once.
    m_slavePath = ptsname(m_master);
    // Holding the slave keeps the master readable while the code under test has it closed;
    // raw mode makes the line transparent before anyone configures it.
    m_slaveHold = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveHold < 0)
        throw std::runtime_error("cannot hold the slave");
    termios tio{};
    // The current settings are read first, so that cfmakeraw changes only the flags it covers.
    tcgetattr(m_slaveHold, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slaveHold, TCSANOW, &tio);
}

PtyPeer::~PtyPeer() {
    hangUp();
}

Bytes PtyPeer::receive(std::size_t count, int timeoutMs) {
    Bytes out;
    // The deadline is fixed once, so each poll waits only for the time left. With timeoutMs 300
    // and a read at 120 ms, the next poll waits at most 180 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && m_master >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd pfd{m_master, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline check ends the
        // loop.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0)
            continue;
        std::uint8_t buf[512];
        // Never reads more than is still wanted, so bytes beyond count stay on the line for the
        // next receive. For count 700 this takes at most 512 bytes, then 188.
        const std::size_t want = std::min(sizeof buf, count - out.size());
        const ssize_t n = read(m_master, buf, want);
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
    return out;
}

void PtyPeer::send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && m_master >= 0) {
        // A partial write moves done forward, and the rest is written on the next pass.
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
}

void PtyPeer::hangUp() {
    if (m_slaveHold >= 0)
        close(m_slaveHold);
    if (m_master >= 0)
        close(m_master);
    // Both are set to -1 so that a second hangUp, such as the one in the destructor, closes
    // nothing twice.
    m_slaveHold = m_master = -1;
}

} // namespace ztest
