// The frames of zrt1ctl's writes, and its search and line polling, against libmodbus's RTU
// server, an independent slave, on a pseudo-terminal: zrt1ctl runs as a process on the slave end,
// the server on the master end.
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

TEST_F(CtlAgainstLibmodbus, ScanFindsTheUnitWithItsDipAddress) {
    startServer(4);
    const auto scan =
        ztest::RunCtl({"scan", "--port", peer.slavePath(), "--timeout", "20", "--json"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    const auto units = nlohmann::json::parse(scan.out)["units"];
    ASSERT_EQ(units.size(), 1u) << scan.out;
    EXPECT_EQ(units[0]["address"], 1);
    EXPECT_EQ(units[0]["dip_address_differs"], false);
}

TEST_F(CtlAgainstLibmodbus, LineFindsAndFollowsTheUnit) {
    startServer(4);
    // Without addresses: the units a search finds, then polled until Ctrl+C.
    ztest::CtlProcess line({"line", "--port", peer.slavePath(), "--timeout", "20", "--json"});
    if (!line.waitForOutput("\"event\":\"valve_state\"", 15000)) {
        line.signal(SIGINT);
        const auto r = line.finish(5000);
        FAIL() << r.out << r.err;
    }
    line.waitForOutput("\x01", 500); // a few more polls
    line.signal(SIGINT);
    const auto r = line.finish(10000);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto summary = nlohmann::json::parse(r.out.substr(r.out.rfind("{\"condition\"")));
    EXPECT_EQ(summary["unit"], 1);
    EXPECT_EQ(summary["condition"], "polled");
    EXPECT_GT(summary["polls"].get<int>(), 0);
    // The server may stay silent a while after the search's probes of other addresses; every
    // failed poll is then one time-out of the health, and nothing else went wrong.
    EXPECT_EQ(summary["health"]["timeouts"], summary["failed_polls"]);
    EXPECT_EQ(summary["health"]["bad_crc"], 0);
    EXPECT_EQ(summary["health"]["wrong_shape"], 0);
    // Every accepted poll was an answered exchange, timed. Over a pseudo-terminal an answer may
    // come within the 0.1 ms the summary rounds to, so the times are only checked for order.
    EXPECT_GE(summary["health"]["exchanges"].get<int>(), summary["polls"].get<int>());
    EXPECT_LE(summary["health"]["median_ms"].get<double>(),
              summary["health"]["max_ms"].get<double>());
}

} // namespace
