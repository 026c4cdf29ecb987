// The serial port itself: read time-outs, port failures told apart from time-outs, and the
// ways opening a port fails without leaving anything open.
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "link/portmap.h"
#include "tests/integration/linkfixture.h"
#include "tests/support/linkreasons.h"

using ztest::Bytes;
namespace reasons = ztest::linkreasons;

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Reads `length` bytes straight from the port while the peer sends `chunks` with the given
// pauses in between; returns how many bytes came and how long the read took.
struct Timed {
    std::size_t count;
    double ms;
};
Timed timedRead(zlink::ModbusSession& s, ztest::PtyPeer& peer, std::size_t length,
                const std::vector<std::pair<int, Bytes>>& chunks) {
    std::uint8_t buf[512];
    auto feeder = std::async(std::launch::async, [&] {
        for (const auto& [pauseMs, bytes] : chunks) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            peer.send(bytes);
        }
    });
    const auto t0 = std::chrono::steady_clock::now();
    const zlink::IoResult r = zlink::ReadSerial(s.hComm, buf, length);
    const double ms = msSince(t0);
    feeder.get();
    EXPECT_TRUE(r.ok);
    return {r.count, ms};
}

class Timeouts : public LinkFixture {
  protected:
    void reopenWith(std::int32_t commTimeout) {
        zlink::CloseCommPort(s);
        s.CommTimeout = commTimeout;
        s.hComm = zlink::OpenCommPort(s, "COM1");
        ASSERT_NE(s.hComm, zlink::InvalidHandle) << s.LastError;
    }
};

TEST_F(Timeouts, NothingArrivesGivesUpAfterTheTotalBound) {
    // 23 bytes at a time-out of 100 ms: 23 + 100 + 10 = 133 ms.
    const int r = run(8, silent(), [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 9); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.LastError, reasons::NoAnswer);
    EXPECT_GE(elapsedMs, 125);
    EXPECT_LT(elapsedMs, 600);
}

TEST_F(Timeouts, GapAfterSomeBytesEndsTheReadEarly) {
    // Total bound 400 + 110 = 510 ms; the gap limit of 100 ms after the bytes ends it sooner.
    const Timed t = timedRead(s, peer, 400, {{0, Bytes(5, 0x55)}});
    EXPECT_EQ(t.count, 5u);
    EXPECT_GE(t.ms, 90);
    EXPECT_LT(t.ms, 450);
}

TEST_F(Timeouts, BytesWithinTheGapLimitKeepTheReadGoing) {
    reopenWith(300);
    // Pauses of 60 ms stay within the gap limit of 300 ms; the read ends 300 ms after the last
    // bytes (at about 420 ms), before its total bound of 200 + 310 = 510 ms.
    const Timed t =
        timedRead(s, peer, 200, {{0, Bytes(5, 1)}, {60, Bytes(5, 2)}, {60, Bytes(5, 3)}});
    EXPECT_EQ(t.count, 15u);
    EXPECT_GE(t.ms, 380);
}

TEST_F(Timeouts, ZeroSwitchesTheGapLimitOff) {
    reopenWith(0);
    // Only the total bound applies: 200 + 0 + 10 = 210 ms, however early the bytes stop.
    const Timed t = timedRead(s, peer, 200, {{0, Bytes(5, 0x55)}});
    EXPECT_EQ(t.count, 5u);
    EXPECT_GE(t.ms, 200);
    EXPECT_LT(t.ms, 700);
}

TEST_F(Timeouts, ReadEndsAsSoonAsAllBytesAreIn) {
    reopenWith(2000);
    const Timed t = timedRead(s, peer, 10, {{0, Bytes(10, 0x11)}});
    EXPECT_EQ(t.count, 10u);
    EXPECT_LT(t.ms, 1000);
}

// A hang-up is a port failure, reported at once, not after the time-out.
TEST_F(Timeouts, HangUpDuringReadFailsAtOnce) {
    reopenWith(3000);
    const int r = run(
        8, [](ztest::PtyPeer& p) { p.hangUp(); },
        [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 9); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s.LastError, reasons::ReadFailed);
    EXPECT_LT(elapsedMs, 1500);
}

TEST_F(Timeouts, HangUpBeforeWriteFailsTheWrite) {
    peer.hangUp();
    const std::uint16_t word = zlink::ToWireOrder(4);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(zlink::WriteMultipleRegisters(s, s.hComm, 0, &word, 1), -1);
    EXPECT_EQ(s.LastError, reasons::WriteFailed);
    EXPECT_LT(msSince(t0), 1500);
    // The read of a poll fails the same way.
    EXPECT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 9), -1);
    EXPECT_EQ(s.LastError, reasons::WriteFailed);
}

// Opening: each failure names its reason, leaves nothing open, and the port opens again.
class Opening : public ::testing::Test {
  protected:
    ztest::PortMapDir dir;
    ztest::PtyPeer peer;
    zlink::ModbusSession s;

    static int openDescriptors() {
        int n = 0;
        for (int fd = 0; fd < 1024; ++fd)
            if (fcntl(fd, F_GETFD) != -1)
                ++n;
        return n;
    }
    void expectOpensAgain(const std::string& port) {
        const int h = zlink::OpenCommPort(s, port);
        EXPECT_NE(h, zlink::InvalidHandle) << s.LastError;
        zlink::CloseSerial(h);
    }
};

TEST_F(Opening, MissingDeviceNamesThePortPath) {
    dir.map(3, "/dev/zrt-no-such-device");
    const int before = openDescriptors();
    EXPECT_EQ(zlink::OpenCommPort(s, "COM3"), zlink::InvalidHandle);
    EXPECT_EQ(s.LastError, reasons::OpenFailed("COM3"));
    EXPECT_EQ(openDescriptors(), before);
    dir.map(3, peer.slavePath());
    expectOpensAgain("COM3");
}

TEST_F(Opening, PortInUseElsewhereIsRefusedAlsoThroughAnotherName) {
    dir.map(7, peer.slavePath());
    dir.map(255, peer.slavePath());
    const int first = zlink::OpenCommPort(s, "COM7");
    ASSERT_NE(first, zlink::InvalidHandle) << s.LastError;
    EXPECT_EQ(zlink::OpenCommPort(s, "COM7"), zlink::InvalidHandle);
    EXPECT_EQ(s.LastError, reasons::OpenFailed("COM7"));
    EXPECT_EQ(zlink::OpenCommPort(s, "COM255"), zlink::InvalidHandle);
    EXPECT_EQ(s.LastError, reasons::OpenFailed("COM255"));
    zlink::CloseSerial(first);
    expectOpensAgain("COM255");
}

TEST_F(Opening, NotATerminalRefusesLineSettings) {
    const std::string file = dir.configHome() + "/plain-file";
    std::ofstream(file) << "x";
    dir.map(2, file);
    const int before = openDescriptors();
    EXPECT_EQ(zlink::OpenCommPort(s, "COM2"), zlink::InvalidHandle);
    EXPECT_EQ(s.LastError, reasons::LineSettingsFailed);
    EXPECT_EQ(openDescriptors(), before);
    // The lock taken on the way is gone with the descriptor.
    dir.map(2, peer.slavePath());
    expectOpensAgain("COM2");
}

TEST_F(Opening, NegativeTimeoutIsRefused) {
    dir.map(4, peer.slavePath());
    s.CommTimeout = -5;
    const int before = openDescriptors();
    EXPECT_EQ(zlink::OpenCommPort(s, "COM4"), zlink::InvalidHandle);
    EXPECT_EQ(s.LastError, reasons::TimeoutsFailed);
    EXPECT_EQ(openDescriptors(), before);
    s.CommTimeout = 100;
    expectOpensAgain("COM4");
}

TEST(PortMap, UnmappedPortsAreTheSerialDevices) {
    ztest::PortMapDir dir;
    EXPECT_EQ(zlink::DeviceForPort("COM1"), "/dev/ttyS0");
    EXPECT_EQ(zlink::DeviceForPort("COM255"), "/dev/ttyS254");
    dir.map(1, "/dev/null");
    EXPECT_EQ(zlink::DeviceForPort("COM1"), dir.configHome() + "/Norvant/ZRT1Setup/ports/COM1");
}

} // namespace
