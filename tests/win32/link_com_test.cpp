// The Windows serial back end on real COM ports: the transactions against the simulated unit,
// the time-out of an absent unit, the ports that cannot be opened and a line that hangs up.
// The ports come from the environment, set by tools/wine-test.sh:
//   ZRT_COM_SIM     a port with zrt1-sim on it (one unit at address 1, firmware 5)
//   ZRT_COM_HANGUP  a port whose zrt1-sim answers one request and then hangs up
//   ZRT_COM_ABSENT  a port that does not exist
//   ZRT_COM_HIGH    COM255, with a zrt1-sim of its own
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "link/modbusrtu.h"
#include "tests/support/frames.h"
#include "tests/support/hex.h"
#include "tests/support/linkreasons.h"
#include "tests/support/wine.h"

namespace {

using ztest::Bytes;
namespace frames = ztest::frames;
namespace reasons = ztest::linkreasons;

std::string portFromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

Bytes frameOf(const std::uint8_t* frame, std::size_t length) {
    return Bytes(frame, frame + length);
}

class ComPort : public ::testing::Test {
  protected:
    void SetUp() override {
        port = portFromEnv("ZRT_COM_SIM");
        ASSERT_FALSE(port.empty()) << "ZRT_COM_SIM is not set; run tools/wine-test.sh";
    }
    void TearDown() override {
        if (s.hComm != zlink::InvalidHandle)
            zlink::CloseCommPort(s);
    }
    void open(std::int32_t commTimeout = 100) {
        s.CommTimeout = commTimeout;
        s.hComm = zlink::OpenCommPort(s, port);
        ASSERT_NE(s.hComm, zlink::InvalidHandle) << s.LastError;
    }

    std::string port;
    zlink::ModbusSession s;
};

TEST_F(ComPort, WorkedFramesAgainstTheSimulatedUnit) {
    open();
    s.MbAddr = 1;

    // The first read of a connection: 9 registers, firmware version in register 8.
    ASSERT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 9), 9) << s.LastError;
    EXPECT_EQ(frameOf(s.TxFrame, 8), ztest::FromHex(frames::ReadVersionRequest));
    EXPECT_EQ(zlink::AnswerRegister(s, 8), 5);

    // The poll of a version-5 unit: 23 registers, 51 bytes back.
    ASSERT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 23), 23) << s.LastError;
    EXPECT_EQ(frameOf(s.TxFrame, 8), ztest::FromHex(frames::Poll23Request));
    EXPECT_EQ(s.RxFrame[2], 46);
    EXPECT_EQ(zlink::AnswerRegister(s, 11), 1);  // the DIP word carries the address
    EXPECT_EQ(zlink::AnswerRegister(s, 13), 10); // the first parameter's default

    // A command (stop) written to register 0, answered by the standard echo.
    const std::uint16_t stop = zlink::ToWireOrder(4);
    ASSERT_EQ(zlink::WriteMultipleRegisters(s, s.hComm, 0, &stop, 1), 1) << s.LastError;
    EXPECT_EQ(frameOf(s.TxFrame, 11), ztest::FromHex(frames::StopCommandRequest));
    EXPECT_EQ(frameOf(s.RxFrame, 8), ztest::FromHex(frames::CommandAnswer));
}

// What the driver holds after the open: the line settings and the time-out record, built from
// the session's CommTimeout.
TEST_F(ComPort, TheDriverHoldsTheLineSettingsAndTimeOuts) {
    for (const std::int32_t commTimeout : {100, 0, 2500}) {
        SCOPED_TRACE("CommTimeout " + std::to_string(commTimeout));
        open(commTimeout);
        const HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(s.hComm));

        COMMTIMEOUTS t{};
        ASSERT_TRUE(GetCommTimeouts(h, &t));
        EXPECT_EQ(t.ReadIntervalTimeout, static_cast<DWORD>(commTimeout));
        EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 1u);
        EXPECT_EQ(t.ReadTotalTimeoutConstant, static_cast<DWORD>(commTimeout) + 10);
        EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 1u);
        EXPECT_EQ(t.WriteTotalTimeoutConstant, 5000u);

        DCB dcb{};
        dcb.DCBlength = sizeof(dcb);
        ASSERT_TRUE(GetCommState(h, &dcb));
        EXPECT_EQ(dcb.BaudRate, 19200u);
        EXPECT_EQ(dcb.ByteSize, 8);
        EXPECT_EQ(dcb.Parity, NOPARITY);
        EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
        EXPECT_TRUE(dcb.fBinary);
        EXPECT_FALSE(dcb.fParity);
        EXPECT_FALSE(dcb.fOutxCtsFlow);
        EXPECT_FALSE(dcb.fOutxDsrFlow);
        EXPECT_FALSE(dcb.fOutX);
        EXPECT_FALSE(dcb.fInX);
        // A pseudo-terminal has no modem lines: Wine reports DTR and RTS of one as enabled,
        // whatever was asked. A real port's driver gives back what was set.
        if (!ztest::RunsUnderWine()) {
            EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
            EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
        }
        zlink::CloseCommPort(s);
    }
}

// The last entry of the port list, COM255, gives the longest device path and opens like any
// other.
TEST(ComPortNames, ThreeDigitPortOpens) {
    const std::string port = portFromEnv("ZRT_COM_HIGH");
    ASSERT_FALSE(port.empty()) << "ZRT_COM_HIGH is not set";
    EXPECT_EQ(zlink::DevicePathText(port).size(), 10u);
    zlink::ModbusSession s;
    s.hComm = zlink::OpenCommPort(s, port);
    ASSERT_NE(s.hComm, zlink::InvalidHandle) << s.LastError;
    s.MbAddr = 1;
    EXPECT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 9), 9) << s.LastError;
    zlink::CloseCommPort(s);
}

// An address with no unit behind it: nothing comes back, and the read gives up after its total
// bound (requested bytes + CommTimeout + 10 ms), not before and not much later.
TEST_F(ComPort, AbsentUnitTimesOutAfterTheTotalBound) {
    struct Case {
        std::int32_t commTimeout;
        double boundMs; // 23 answer bytes of a 9-register read
    };
    for (const Case c : {Case{100, 133}, Case{0, 33}, Case{300, 333}}) {
        SCOPED_TRACE("CommTimeout " + std::to_string(c.commTimeout));
        open(c.commTimeout);
        s.MbAddr = 9;
        s.LastError.clear();
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 9), 0);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        EXPECT_EQ(s.LastError, reasons::NoAnswer);
        EXPECT_GE(ms, c.boundMs - 10);
        EXPECT_LT(ms, c.boundMs + 1000);
        zlink::CloseCommPort(s);
    }
}

TEST_F(ComPort, AMissingPortCannotBeOpened) {
    const std::string absent = portFromEnv("ZRT_COM_ABSENT");
    ASSERT_FALSE(absent.empty()) << "ZRT_COM_ABSENT is not set";
    s.CommTimeout = 100;
    EXPECT_EQ(zlink::OpenCommPort(s, absent), zlink::InvalidHandle);
    EXPECT_EQ(s.LastError, reasons::OpenFailed(absent));
}

TEST_F(ComPort, APortInUseCannotBeOpenedAgainUntilItIsClosed) {
    // Windows' serial drivers refuse a second open of a port opened without sharing; Wine hands
    // the device to whoever asks, so there the refusal cannot be seen.
    if (ztest::RunsUnderWine())
        GTEST_SKIP() << "Wine does not enforce exclusive use of serial devices";
    open();
    zlink::ModbusSession other;
    EXPECT_EQ(zlink::OpenCommPort(other, port), zlink::InvalidHandle);
    EXPECT_EQ(other.LastError, reasons::OpenFailed(port));

    zlink::CloseCommPort(s);
    other.hComm = zlink::OpenCommPort(other, port);
    EXPECT_NE(other.hComm, zlink::InvalidHandle) << other.LastError;
    zlink::CloseCommPort(other);
}

TEST_F(ComPort, NegativeTimeOutIsRefusedAndLeavesThePortFree) {
    s.CommTimeout = -1;
    EXPECT_EQ(zlink::OpenCommPort(s, port), zlink::InvalidHandle);
    EXPECT_EQ(s.LastError, reasons::TimeoutsFailed);
    open(); // nothing was left open
}

// The line goes away under an open port, as when a USB adapter is pulled out: a port failure
// (-1), not a time-out.
TEST(ComPortFailure, LineThatHangsUpIsAPortFailure) {
    const std::string port = portFromEnv("ZRT_COM_HANGUP");
    ASSERT_FALSE(port.empty()) << "ZRT_COM_HANGUP is not set";
    zlink::ModbusSession s;
    s.hComm = zlink::OpenCommPort(s, port);
    ASSERT_NE(s.hComm, zlink::InvalidHandle) << s.LastError;
    s.MbAddr = 1;
    EXPECT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 9), 9) << s.LastError;
    // The unit hangs up on the next request. The read that is waiting then may end as a port
    // failure or, where the system reports the hang-up as the end of the read (Wine does), as
    // a time-out; the transaction after it cannot reach the line any more.
    int r = zlink::ReadHoldingRegisters(s, s.hComm, 0, 9);
    if (r != -1) {
        EXPECT_EQ(r, 0);
        r = zlink::ReadHoldingRegisters(s, s.hComm, 0, 9);
    }
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(s.LastError == reasons::ReadFailed || s.LastError == reasons::WriteFailed)
        << s.LastError;
    zlink::CloseCommPort(s);
}

} // namespace
