#pragma once

#include <string>

#include "tests/support/hex.h"

// The far end of a pseudo-terminal for link tests: the code under test opens slavePath() like
// a serial device, and the test plays the unit on the master side with given bytes, pauses,
// silence or a hang-up.
namespace ztest {

class PtyPeer {
  public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Collects bytes from the line until `count` have come or `timeoutMs` has passed.
    Bytes receive(std::size_t count, int timeoutMs);
    void send(const Bytes& bytes);
    // Closes the master end (and the peer's own hold on the slave): a real hang-up for
    // whoever has the slave open.
    void hangUp();

  private:
    int m_master = -1;
    int m_slaveHold = -1;
    std::string m_slavePath;
};

} // namespace ztest
