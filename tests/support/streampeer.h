#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/lineseam.h"

// The far end of a socket pair behind a session's handle, for running the real transactions
// without a terminal and without real waiting: the test puts the unit's answer in before the
// transaction, and the clock jumps to each bound instead of sleeping until it.
namespace ztest {

// Never sleeps: a wait looks once at the stream and, when nothing is there, moves the clock
// to the deadline. Time starts at 0 and moves only that way.
class InstantClock : public zlink::LineClock {
  public:
    std::int64_t nowNs() override { return m_now; }
    int wait(int handle, short events, std::int64_t deadlineNs) override;

  private:
    std::int64_t m_now = 0;
};

class StreamPeer {
  public:
    // `commTimeout` as the session's setting; fails only for a time-out a port would refuse.
    explicit StreamPeer(std::int32_t commTimeout = 100);
    ~StreamPeer();
    StreamPeer(const StreamPeer&) = delete;
    StreamPeer& operator=(const StreamPeer&) = delete;

    bool ok() const { return m_handle >= 0; }
    // The session's end; the peer closes it on destruction.
    int handle() const { return m_handle; }
    InstantClock& clock() { return m_clock; }

    void send(const std::uint8_t* data, std::size_t length);
    void send(const std::vector<std::uint8_t>& bytes) { send(bytes.data(), bytes.size()); }
    // Everything the session has written so far, without waiting.
    std::vector<std::uint8_t> received();
    // No more bytes will come: after what was sent the session reads an end of stream.
    void endOfStream();
    // The peer goes away: the session's next write fails.
    void hangUp();

  private:
    InstantClock m_clock;
    int m_handle = -1;
    int m_peer = -1;
};

} // namespace ztest
