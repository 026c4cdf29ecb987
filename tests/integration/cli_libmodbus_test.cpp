// The frames of zrt1ctl's writes, taken by libmodbus's RTU server, an independent slave, on a
// pseudo-terminal: zrt1ctl runs as a process on the slave end, the server on the master end.
#include <gtest/gtest.h>

#include "tests/integration/ctlprocess.h"
#include "tests/integration/libmodbusserver.h"
#include "tests/support/frames.h"
#include "tests/support/portmapdir.h"
#include "tests/support/ptypeer.h"

namespace {

class CtlAgainstLibmodbus : public ::testing::Test {
  protected:
    // A unit of firmware `version` holding the parameters of a fresh unit.
    void startServer(std::uint16_t version) {
        ASSERT_TRUE(server.open(peer.masterFd(), 23));
        std::uint16_t* regs = server.registers();
        regs[8] = version;
        regs[11] = 1;
        const std::uint16_t params[] = {0, 0, 10, 10, 2, 2, 5, 100, 0, 0};
        for (int i = 0; i < 10; ++i)
            regs[13 + i] = params[i];
        server.serve();
    }
    // The function-16 requests the server took.
    std::vector<std::string> writes() {
        std::vector<std::string> out;
        for (const std::string& f : server.requests())
            if (f.compare(3, 2, "10") == 0)
                out.push_back(f);
        return out;
    }

    ztest::PortMapDir dir;
    ztest::PtyPeer peer;
    ztest::LibmodbusRtuServer server;
};

TEST_F(CtlAgainstLibmodbus, SetOfAFirmware3UnitWritesEightRegisters) {
    startServer(3);
    const auto r = ztest::RunCtl(
        {"set", "--port", peer.slavePath(), "-a", "1", "hold-open=2", "reach-open=10"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0], ztest::frames::WriteParams8Request);
}

TEST_F(CtlAgainstLibmodbus, SetOfAFirmware4UnitWritesTenWithRegister21AsZero) {
    startServer(4);
    server.registers()[21] = 77; // whatever the unit holds there, 0 is written
    const auto r = ztest::RunCtl({"set", "--port", peer.slavePath(), "-a", "1", "intermediate=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(server.registers()[21], 0);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0], ztest::frames::WriteParams10Request);
}

TEST_F(CtlAgainstLibmodbus, SendWritesOneCommandWord) {
    startServer(5);
    const std::pair<const char*, const char*> cases[] = {
        {"open", ztest::frames::OpenCommandRequest},
        {"close", ztest::frames::CloseCommandRequest},
        {"stop", ztest::frames::StopCommandRequest},
        {"reset", ztest::frames::ResetCommandRequest},
    };
    for (const auto& [name, frame] : cases) {
        const auto r = ztest::RunCtl({"send", "--port", peer.slavePath(), "-a", "1", name});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(writes().empty());
        EXPECT_EQ(writes().back(), frame);
    }
    EXPECT_EQ(writes().size(), std::size(cases));
}

} // namespace
