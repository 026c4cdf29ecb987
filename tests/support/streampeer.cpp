/*
 * Lets a test drive the real serial session code through a Unix socket pair, with no terminal
 * involved. The constructor hands one end to zlink::AttachStream together with the peer's
 * InstantClock, so the session's waits go through InstantClock::wait. The test writes the unit's
 * answer with send, collects what the session wrote with received, and can end the stream or hang
 * up. The destructor closes the session's end through zlink::CloseSerial and the peer's end
 * directly.
 */
#include "tests/support/streampeer.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/serialport.h"

namespace ztest {

int InstantClock::wait(int handle, short events, std::int64_t deadlineNs) {
    for (;;) {
        pollfd pfd{handle, events, 0};
        const timespec zero{};
        // A zero timespec makes ppoll only look at the socket, never block on it.
        const int r = ppoll(&pfd, 1, &zero, nullptr);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r > 0)
            return pfd.revents;
        // With nothing ready, the clock jumps to the deadline but never moves back. A deadline of
        // 50 when the clock reads 80 leaves it at 80.
        if (deadlineNs > m_now)
            m_now = deadlineNs;
        return 0;
    }
}

StreamPeer::StreamPeer(std::int32_t commTimeout) {
    int fds[2];
    // Both ends are non-blocking, so received() returns at once when nothing is buffered.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    // Both ends are closed on failure and m_handle stays -1, so ok() reports false.
    if (!zlink::AttachStream(fds[0], commTimeout, &m_clock)) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    m_handle = fds[0];
    m_peer = fds[1];
}

StreamPeer::~StreamPeer() {
    zlink::CloseSerial(m_handle);
    if (m_peer >= 0)
        close(m_peer);
}

void StreamPeer::send(const std::uint8_t* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        // MSG_NOSIGNAL stops a send to a closed session end from raising SIGPIPE.
        const ssize_t n = ::send(m_peer, data + done, length - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> StreamPeer::received() {
    std::vector<std::uint8_t> out;
    std::uint8_t buf[512];
    for (;;) {
        const ssize_t n = recv(m_peer, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // On a non-blocking socket, EAGAIN ends the loop with what has been read, and 0 means the
        // session's end has closed.
        if (n <= 0)
            return out;
        out.insert(out.end(), buf, buf + n);
    }
}

void StreamPeer::endOfStream() {
    (void)shutdown(m_peer, SHUT_WR);
}

void StreamPeer::hangUp() {
    // A write to a socket whose peer is gone raises SIGPIPE; a serial port never does. The
    // process ignores it so that the session sees the failed write as the error it is.
    (void)signal(SIGPIPE, SIG_IGN);
    if (m_peer >= 0)
        close(m_peer);
    m_peer = -1;
}

} // namespace ztest
