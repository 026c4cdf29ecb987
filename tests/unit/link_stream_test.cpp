// The real transactions over a socket pair with a clock that never sleeps: the same requests
// and verdicts as on a port, and every read bound reached exactly on the stream's own clock.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/lineseam.h"
#include "link/modbusrtu.h"
#include "tests/support/frames.h"
#include "tests/support/hex.h"
#include "tests/support/linkreasons.h"
#include "tests/support/streampeer.h"

using ztest::Bytes;
using ztest::FromHex;
using ztest::ToHex;
namespace frames = ztest::frames;
namespace reasons = ztest::linkreasons;

namespace {

constexpr std::int64_t Ms = 1000000;

// A correct answer of unit 1 to a read of 9 registers, register k holding 0x0100 + k.
Bytes nineRegisters() {
    Bytes f = {1, 3, 18};
    for (int k = 0; k < 9; ++k) {
        f.push_back(1);
        f.push_back(static_cast<std::uint8_t>(k));
    }
    const std::uint16_t crc = zlink::ModbusCrc16(f.data(), f.size());
    f.push_back(crc & 0xFF);
    f.push_back(crc >> 8);
    return f;
}

struct Session {
    explicit Session(std::int32_t commTimeout) : peer(commTimeout) {
        s.MbAddr = 1;
        s.LastError = "earlier";
    }
    int read9() { return zlink::ReadHoldingRegisters(s, peer.handle(), 0, 9); }
    ztest::StreamPeer peer;
    zlink::ModbusSession s;
};

TEST(LinkStream, WorkedExchangesRunOverTheStream) {
    Session r(100);
    ASSERT_TRUE(r.peer.ok());
    r.peer.send(nineRegisters());
    EXPECT_EQ(r.read9(), 9) << r.s.LastError;
    EXPECT_EQ(ToHex(r.peer.received()), frames::ReadVersionRequest);
    EXPECT_EQ(zlink::AnswerRegister(r.s, 8), 0x0108);
    EXPECT_EQ(r.peer.clock().nowNs(), 0); // a whole answer ends the read before any bound

    Session w(100);
    ASSERT_TRUE(w.peer.ok());
    w.peer.send(FromHex(frames::CommandAnswer));
    const std::uint16_t open = zlink::ToWireOrder(1);
    EXPECT_EQ(zlink::WriteMultipleRegisters(w.s, w.peer.handle(), 0, &open, 1), 1) << w.s.LastError;
    EXPECT_EQ(ToHex(w.peer.received()), frames::OpenCommandRequest);
}

// Where a read of 9 registers (23 bytes) ends on the stream's clock, and what it makes of it.
struct BoundCase {
    const char* name;
    std::int32_t commTimeout;
    std::size_t sent; // leading bytes of a correct answer
    std::int64_t endsAtMs;
    int result;
    const char* reason;
};

class ReadBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ReadBounds, EndsAtItsBound) {
    const BoundCase& c = GetParam();
    Session r(c.commTimeout);
    ASSERT_TRUE(r.peer.ok());
    const Bytes answer = nineRegisters();
    r.peer.send(answer.data(), c.sent);
    EXPECT_EQ(r.read9(), c.result);
    EXPECT_EQ(r.s.LastError, c.reason);
    EXPECT_EQ(r.peer.clock().nowNs(), c.endsAtMs * Ms);
}

INSTANTIATE_TEST_SUITE_P(All, ReadBounds,
                         ::testing::Values(
                             // Nothing at all: the total bound, 23 + 100 + 10 ms.
                             BoundCase{"silence", 100, 0, 133, 0, reasons::NoAnswer},
                             // Bytes then silence: the gap limit after the last byte.
                             BoundCase{"gap", 100, 10, 100, 0, reasons::BadCrc},
                             BoundCase{"two_bytes", 250, 2, 250, 0, reasons::NoAnswer},
                             // No gap limit at a time-out of 0: only the total bound, 23 + 10 ms.
                             BoundCase{"no_gap_limit", 0, 10, 33, 0, reasons::BadCrc},
                             BoundCase{"silence_no_gap_limit", 0, 0, 33, 0, reasons::NoAnswer}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end of the stream and a vanished peer are port failures, as a hang-up is on a port.
TEST(LinkStream, PortFailures) {
    Session eof(100);
    ASSERT_TRUE(eof.peer.ok());
    eof.peer.send(nineRegisters().data(), 10);
    eof.peer.endOfStream();
    EXPECT_EQ(eof.read9(), -1);
    EXPECT_EQ(eof.s.LastError, reasons::ReadFailed);

    Session gone(100);
    ASSERT_TRUE(gone.peer.ok());
    gone.peer.hangUp();
    EXPECT_EQ(gone.read9(), -1);
    EXPECT_EQ(gone.s.LastError, reasons::WriteFailed);
}

TEST(LinkStream, NegativeTimeoutIsRefused) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ztest::InstantClock clock;
    EXPECT_FALSE(zlink::AttachStream(fds[0], -1, &clock));
    EXPECT_TRUE(zlink::AttachStream(fds[0], 0, &clock));
    zlink::CloseSerial(fds[0]);
    close(fds[1]);
}

} // namespace
