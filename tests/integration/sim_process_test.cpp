// zrt1-sim as a program: its command line, its links, its faults for tests, and how it ends.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "device/registers.h"
#include "tests/integration/sim_master.h"
#include "tests/support/portmapdir.h"
#include "tests/support/simprocess.h"

namespace {

using namespace zdevice;

std::string LinkTarget(const std::string& link) {
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

TEST(SimProcess, BadOptionOrValueEndsWithStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"extra"},
        {"--unit"},
        {"--unit", "0"},
        {"--unit", "248"},
        {"--unit", "1:x"},
        {"--unit", "1:65536"},
        {"--unit", "5", "--unit", "5"},
        {"--set", "23=1"},
        {"--set", "13=65536"},
        {"--set", "13=-1"},
        {"--set", "13"},
        {"--time-scale", "0"},
        {"--time-scale", "fast"},
        {"--travel", "-1"},
        {"--drop", "1.5"},
        {"--bad-crc", "-0.1"},
        {"--com", "0"},
        {"--com", "256"},
        {"--delay", "-1"},
        {"--hangup-after", "x"},
        {"--max-seconds", "0"},
        {"--pace=1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ztest::SimProcess sim(args);
        EXPECT_FALSE(sim.started());
        EXPECT_EQ(sim.waitExit(5000), 2);
    }
}

TEST(SimProcess, HelpNamesEveryOption) {
    std::FILE* out = popen(ZRT1_SIM_PATH " --help", "r");
    ASSERT_NE(out, nullptr);
    std::string help;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr)
        help += buffer;
    EXPECT_EQ(pclose(out), 0);
    for (const char* option : {"--link", "--com", "--device", "--unit", "--set", "--time-scale",
                               "--pace", "--log", "--max-seconds", "--drop", "--bad-crc", "--delay",
                               "--hangup-after", "--seed", "--travel", "--gap", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(SimProcess, LinksLeadToTheLineAndGoAtTheEnd) {
    ztest::PortMapDir dir; // XDG_CONFIG_HOME of this test, inherited by the simulator
    const std::string link = dir.configHome() + "/sim-link";
    const std::string com = dir.configHome() + "/Norvant/ZRT1Setup/ports/COM7";
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ztest::SimProcess sim({"--link", link, "--com", "7"});
        ASSERT_TRUE(sim.started()) << sim.error();
        EXPECT_EQ(LinkTarget(link), sim.path());
        EXPECT_EQ(LinkTarget(com), sim.path());
        {
            SimMaster master(com, 1);
            ASSERT_TRUE(master.connected());
            EXPECT_EQ(master.reg(RegFirmwareVersion), 5);
        }
        kill(sim.pid(), signal);
        EXPECT_EQ(sim.waitExit(5000), 0);
        struct stat st {};
        EXPECT_NE(lstat(link.c_str(), &st), 0);
        EXPECT_NE(lstat(com.c_str(), &st), 0);
    }
}

TEST(SimProcess, EndsByItselfAfterMaxSeconds) {
    ztest::SimProcess sim({"--max-seconds", "0.2"});
    ASSERT_TRUE(sim.started()) << sim.error();
    EXPECT_EQ(sim.waitExit(5000), 0);
}

TEST(SimProcess, HangUpIsAFailureForTheMaster) {
    ztest::SimProcess sim({"--hangup-after", "2"});
    ASSERT_TRUE(sim.started()) << sim.error();
    // A second, idle opener of the line sees the hang-up as well.
    const int watcher = open(sim.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(watcher, 0);
    {
        SimMaster master(sim.path(), 1);
        ASSERT_TRUE(master.connected());
        EXPECT_EQ(master.read(0, 9).size(), 9u);
        EXPECT_EQ(master.read(0, 23).size(), 23u);
        EXPECT_TRUE(master.read(0, 9).empty());
        EXPECT_EQ(sim.waitExit(5000), 0);
        EXPECT_TRUE(master.read(0, 9).empty());
    }
    pollfd pfd{watcher, POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, 2000), 1);
    EXPECT_TRUE(pfd.revents & POLLHUP);
    close(watcher);
}

TEST(SimProcess, SpoiltAnswersFailAtTheMaster) {
    const struct {
        std::vector<std::string> args;
        int error;
        const char* logKind;
    } cases[] = {
        {{"--drop", "1"}, ETIMEDOUT, "tx-dropped"},
        {{"--bad-crc", "1"}, EMBBADCRC, "tx"},
        {{"--delay", "400"}, ETIMEDOUT, "tx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::string log = ::testing::TempDir() + "sim_spoilt.log";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--log", log, "--seed", "1"});
        ztest::SimProcess sim(args);
        ASSERT_TRUE(sim.started()) << sim.error();
        SimMaster master(sim.path(), 1, 200);
        ASSERT_TRUE(master.connected());
        EXPECT_TRUE(master.read(0, 9).empty());
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(ztest::SimProcess::WaitForFrames(log, c.logKind, 1, 2000).size(), 1u);
    }
}

TEST(SimProcess, DelayedAnswerArrivesLate) {
    ztest::SimProcess sim({"--delay", "150"});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1, 2000);
    ASSERT_TRUE(master.connected());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(master.read(0, 9).size(), 9u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
}

TEST(SimProcess, DroppedAnswersStillAct) {
    // A lost answer is lost on the line: the unit has done what it was asked.
    const std::string log = ::testing::TempDir() + "sim_drop_half.log";
    ztest::SimProcess sim({"--drop", "0.5", "--seed", "7", "--log", log});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1, 150);
    ASSERT_TRUE(master.connected());
    int confirmed = 0;
    for (int i = 0; i < 20; ++i)
        confirmed += master.write(RegFirstSetpoint, {10}) ? 1 : 0;
    EXPECT_GT(confirmed, 0);
    EXPECT_LT(confirmed, 20);
    int counter = -1;
    for (int i = 0; i < 50 && counter < 0; ++i)
        counter = master.reg(RegSetpointChangeCounter);
    EXPECT_EQ(counter, 20);
}

} // namespace
