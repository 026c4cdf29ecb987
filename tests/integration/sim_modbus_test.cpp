// zrt1-sim as a Modbus RTU slave, seen through libmodbus: what it answers, what it refuses and
// how, and how it finds frames in a dirty byte stream.

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "device/firmware.h"
#include "device/registers.h"
#include "tests/integration/sim_master.h"
#include "tests/support/frames.h"
#include "tests/support/hex.h"
#include "tests/support/simprocess.h"

namespace {

using namespace zdevice;

// Six units share one simulator, each at address 20 plus its firmware version, so firmware 3
// answers at 23. Each unit's block is PollCountFor(v) registers long. The first register past that
// block is outside the unit's map in three ways: a read that overruns it by one, a read that
// starts there, and a write there.
TEST(SimModbus, EachUnitOnTheLineAnswersWithItsOwnRegisterBlock) {
    // Firmware 0 and 6 are not real releases but must still be served, for the tool's tests.
    const unsigned versions[] = {0, 1, 3, 4, 5, 6};
    std::vector<std::string> args;
    for (unsigned v : versions)
        args.insert(args.end(), {"--unit", std::to_string(20 + v) + ":" + std::to_string(v)});
    ztest::SimProcess sim(args);
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());

    for (unsigned v : versions) {
        SCOPED_TRACE("firmware " + std::to_string(v));
        const int address = static_cast<int>(20 + v);
        const int size = PollCountFor(v);
        master.setSlave(address);

        // A nine-register read from register 0 must succeed for every firmware, whatever that
        // version's full block size is.
        const auto head = master.read(0, 9);
        ASSERT_EQ(head.size(), 9u) << modbus_strerror(errno);
        EXPECT_EQ(head[RegFirmwareVersion], v);

        const auto block = master.read(0, size);
        ASSERT_EQ(block.size(), static_cast<std::size_t>(size)) << modbus_strerror(errno);
        // The DIP word keeps the address in its low five bits. For example, 26 & 0x1F is 26, so
        // every address used here reads back whole.
        EXPECT_EQ(block[RegDipWord] & 0x1F, address);
        EXPECT_EQ(block[RegValveStateDetailed], 1); // a fresh unit stands closed
        EXPECT_EQ(block[RegFirstSetpoint + 2], 30);

        // One register beyond the unit's map is an illegal address, read or written.
        EXPECT_TRUE(master.read(0, size + 1).empty());
        // errno is checked straight after each failed call, because the next libmodbus call may
        // overwrite it. EMBXILADD is the Modbus illegal-data-address exception.
        EXPECT_EQ(errno, EMBXILADD);
        EXPECT_TRUE(master.read(size, 1).empty());
        EXPECT_EQ(errno, EMBXILADD);
        EXPECT_FALSE(master.write(size, {0}));
        EXPECT_EQ(errno, EMBXILADD);
    }
}

// For firmware 3, 4 and 5, one function-16 write of all parameter slots is stored exactly as
// given. The change counter goes from 0 to 1, then to 2 when the same values are written again, so
// it counts accepted writes, not changed values.
TEST(SimModbus, ParameterWriteIsStoredAndCounted) {
    const struct {
        unsigned version;
        std::vector<std::uint16_t> values;
    } cases[] = {
        {3, {0, 0, 10, 10, 2, 2, 5, 100}},
        {4, {0, 0, 10, 10, 2, 2, 5, 100, 0, 1}},
        {5, {255, 3, 255, 3, 0, 255, 3, 1000, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("firmware " + std::to_string(c.version));
        ztest::SimProcess sim({"--unit", "1:" + std::to_string(c.version)});
        ASSERT_TRUE(sim.started()) << sim.error();
        SimMaster master(sim.path(), 1);
        ASSERT_TRUE(master.connected());

        ASSERT_EQ(master.reg(RegSetpointChangeCounter), 0);
        ASSERT_TRUE(master.write(RegFirstSetpoint, c.values)) << modbus_strerror(errno);
        EXPECT_EQ(master.read(RegFirstSetpoint, static_cast<int>(c.values.size())), c.values);
        EXPECT_EQ(master.reg(RegSetpointChangeCounter), 1);
        ASSERT_TRUE(master.write(RegFirstSetpoint, c.values));
        EXPECT_EQ(master.reg(RegSetpointChangeCounter), 2);
    }
}

// The whole map of a firmware-5 unit is saved first and compared at the end, so a refused write
// that stored even part of its values fails the last check.
TEST(SimModbus, RefusedWriteChangesNothing) {
    ztest::SimProcess sim({"--unit", "1:5"});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());
    const auto before = master.read(0, RegisterCount);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(RegisterCount));

    // Each EMBXILVAL case carries one value the unit rejects, and each EMBXILADD case starts at or
    // covers a register a master may not write. The two multi-value cases at 13 repeat the valid
    // firmware-3 pattern but change the last value, from 100 to 49 in one and to 7 in the
    // ten-value one. Register 20 on its own refuses both 49 and 1001.
    const struct {
        int first;
        std::vector<std::uint16_t> values;
        int error;
    } cases[] = {
        {13, {1}, EMBXILVAL},
        {13, {2}, EMBXILVAL},
        {14, {256}, EMBXILVAL},
        {15, {0}, EMBXILVAL},
        {17, {256}, EMBXILVAL},
        {19, {2}, EMBXILVAL},
        {20, {49}, EMBXILVAL},
        {20, {1001}, EMBXILVAL},
        {21, {1}, EMBXILVAL},
        {22, {2}, EMBXILVAL},
        // All slots valid but the last: the good ones must not be stored either.
        {13, {0, 0, 10, 10, 2, 2, 5, 49}, EMBXILVAL},
        {13, {0, 0, 10, 10, 2, 2, 5, 100, 7, 0}, EMBXILVAL},
        // Status words and counters belong to the unit.
        {7, {0}, EMBXILADD},
        {8, {3}, EMBXILADD},
        {11, {0xC003}, EMBXILADD},
        {0, {1, 0}, EMBXILADD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("write at " + std::to_string(c.first) + ", " +
                     std::to_string(c.values.size()) + " values, last " +
                     std::to_string(c.values.back()));
        // Every refused write must also give its reason, as the exception code left in errno.
        EXPECT_FALSE(master.write(c.first, c.values));
        EXPECT_EQ(errno, c.error);
    }
    // Comparing every register, not only those written, also catches a refusal that moved the
    // change counter or any other word.
    EXPECT_EQ(master.read(0, RegisterCount), before);
}

// Read input registers, write single register and read coils are each refused with the
// illegal-function exception. This holds even at register 13, which function 16 can write.
// Afterwards the default single unit at address 1 must still report firmware 5.
TEST(SimModbus, OtherFunctionsAreIllegal) {
    ztest::SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());
    std::uint16_t regs[2];
    std::uint8_t bits[8];
    EXPECT_EQ(modbus_read_input_registers(master.ctx(), 0, 2, regs), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    EXPECT_EQ(modbus_write_register(master.ctx(), 13, 5), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    EXPECT_EQ(modbus_read_bits(master.ctx(), 0, 8, bits), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    // The unit is still fine afterwards.
    EXPECT_EQ(master.reg(RegFirmwareVersion), 5);
}

// Units sit at addresses 3 and 32. Requests to 1, 4, 31 and 247 must run into the 200 ms response
// timeout rather than draw an exception. 31 fits in the five DIP bits but has no unit, and 247 is
// the top Modbus slave address.
TEST(SimModbus, RequestsForOtherAddressesGetNoAnswer) {
    ztest::SimProcess sim(
        {"--unit", "3", "--unit", "32", "--log", ::testing::TempDir() + "sim_other_address.log"});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1, 200);
    ASSERT_TRUE(master.connected());
    for (int address : {1, 4, 31, 247}) {
        SCOPED_TRACE(address);
        master.setSlave(address);
        EXPECT_TRUE(master.read(0, 9).empty());
        EXPECT_EQ(errno, ETIMEDOUT);
    }
    const struct {
        int address;
        int dipBits;
    } units[] = {{3, 3}, {32, 0}};
    for (const auto& u : units) {
        master.setSlave(u.address);
        EXPECT_EQ(master.reg(RegDipWord), u.dipBits) << u.address;
    }
    // The log shows each request once, in the agreed format.
    const auto rx = ztest::SimProcess::WaitForFrames(::testing::TempDir() + "sim_other_address.log",
                                                     "rx", 6, 2000);
    // All six requests reach the log, four unanswered and two answered, while only the two answers
    // appear as tx.
    ASSERT_EQ(rx.size(), 6u);
    EXPECT_EQ(rx[0], ztest::frames::ReadVersionRequest);
    const auto tx = ztest::SimProcess::WaitForFrames(::testing::TempDir() + "sim_other_address.log",
                                                     "tx", 2, 2000);
    ASSERT_EQ(tx.size(), 2u);
    // These are the first five bytes of unit 32's answer: address 0x20, function 3, two data
    // bytes, value 0. The CRC that follows is not compared.
    EXPECT_EQ(tx[1].substr(0, 14), "20 03 02 00 00");
}

// A raw view of the line, for byte streams that no master library would send.
class RawLine {
  public:
    // Opens the line without making it the controlling terminal and without blocking, then puts it
    // in raw mode so the terminal layer passes every byte unchanged. If open fails, m_fd stays at
    // -1, which callers check through fd().
    explicit RawLine(const std::string& path) {
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios tio{};
        if (m_fd >= 0 && tcgetattr(m_fd, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~RawLine() {
        if (m_fd >= 0)
            close(m_fd);
    }
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    int fd() const { return m_fd; }
    // On a short write, ASSERT_EQ in this void helper returns only from send. The calling test
    // keeps running after the fatal failure is recorded.
    void send(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Collects what arrives until `quietMs` pass without a byte (or `totalMs` in all).
    std::vector<std::uint8_t> receive(int quietMs, int totalMs = 2000) const {
        std::vector<std::uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd pfd{m_fd, POLLIN, 0};
            // poll returning 0 after quietMs of silence ends the answer, and so does an error. The
            // total limit is checked only between polls, so one quiet wait can run past it.
            if (poll(&pfd, 1, quietMs) <= 0)
                break;
            std::uint8_t buffer[256];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            // The descriptor is nonblocking, so a read after poll reports data returns at once. A
            // result of zero or an error ends collection.
            if (n <= 0)
                break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

  private:
    int m_fd = -1;
};

// The reference is the answer to a clean request: 23 bytes, made of address, function and byte
// count (3), nine registers of two bytes (18) and a two-byte CRC (2). Each case then sends
// garbage, an optional silence and the clean request again, and the line must carry that same
// answer exactly once.
TEST(SimModbus, KeepsFrameSyncAfterGarbage) {
    ztest::SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    RawLine line(sim.path());
    ASSERT_GE(line.fd(), 0);
    const auto request = ztest::FromHex(ztest::frames::ReadVersionRequest);
    line.send(request);
    const auto reference = line.receive(100);
    ASSERT_EQ(reference.size(), 23u);

    const struct {
        const char* name;
        const char* garbage;
        bool pause; // a silent gap between the garbage and the request
    } cases[] = {
        {"noise glued on", "55", false},
        {"truncated request", "01 03 00 00", true},
        {"bad CRC glued on", "01 03 00 00 00 09 85 CD", false},
        {"bad CRC with a gap", "01 03 00 00 00 09 85 CD", true},
        {"write with an impossible byte count", "01 10 00 0D 00 01 FF", false},
        {"truncated write", "01 10 00 0D 00 01 02 00", true},
        {"unknown function", "01 2B 0E 01 00", false},
        {"request of another unit", "02 03 00 00 00 09 85 FF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line.send(ztest::FromHex(c.garbage));
        // Without the pause, the garbage and the request reach the simulator as one unbroken byte
        // stream, and the simulator must find the request inside it. 30 ms is far longer than the
        // silence that separates RTU frames at 19200 baud.
        if (c.pause)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        line.send(request);
        // receive waits for 100 ms of silence, so a stray second answer, or an answer to the
        // garbage, would add bytes and fail the comparison.
        EXPECT_EQ(line.receive(100), reference); // exactly one answer, the right one
    }
}

} // namespace
