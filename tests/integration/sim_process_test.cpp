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
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "device/commands.h"
#include "device/registers.h"
#include "tests/integration/sim_master.h"
#include "tests/support/childprocess.h"
#include "tests/support/portmapdir.h"
#include "tests/support/simprocess.h"

namespace {

using namespace zdevice;

// Returns where a symbolic link points, or an empty string when the path is missing or is not a
// link. readlink adds no terminator, so the string is built from the returned length. A target
// longer than 4095 bytes comes back cut short.
std::string LinkTarget(const std::string& link) {
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

using ztest::Ended;

// Runs the simulator built at ZRT1_SIM_PATH with these arguments until it exits, and returns its
// status and what it printed.
Ended RunToEnd(const std::vector<std::string>& args) {
    return ztest::RunToEnd(ZRT1_SIM_PATH, args);
}

// Each malformed option or value must stop the simulator before it starts serving and end it with
// status 2. The address cases bracket the Modbus range 1 to 247, the firmware value 65536 is one
// past 16 bits, and a repeated address also counts as a fault.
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

// How the command line is read: an option's value is the next argument whatever it looks like,
// or what follows '=' even when that is empty; short options do not combine; a switch takes no
// value; and the first fault on the line is the one told.
TEST(SimProcess, ReadsTheCommandLineAndTellsItsFirstFault) {
    // The first fault in argument order is reported, whatever its kind: --unit 0 before --bogus
    // gives the --unit fault. '0x5' parses to the same address as '5', and -h5 is not -h with a
    // value. Each of the three passing lines sets --max-seconds 0.05, so the simulator ends by
    // itself with status 0 and an empty stderr. Those lines accept repeated switches, '=' forms,
    // hex numbers and --local given twice for one address, whereas --travel-at refuses a repeat.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* fault; // nullptr: none
    } cases[] = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"extra"}, 2, "unknown option 'extra'"},
        {{"--"}, 2, "unknown option '--'"},
        {{"-hx"}, 2, "unknown option '-hx'"},
        {{"-h5"}, 2, "unknown option '-h5'"},
        {{"--help", "--bogus"}, 2, "unknown option '--bogus'"},
        {{"--unit"}, 2, "option --unit needs a value"},
        {{"--help", "--link"}, 2, "option --link needs a value"},
        {{"--unit", "--pace"}, 2, "invalid value '--pace' for --unit"},
        {{"--unit=", "5"}, 2, "invalid value '' for --unit"},
        {{"--link", ""}, 2, "invalid value '' for --link"},
        {{"--pace=1"}, 2, "option --pace takes no value"},
        {{"--refuse-writes="}, 2, "option --refuse-writes takes no value"},
        {{"--unit", "0"}, 2, "invalid value '0' for --unit"},
        {{"--unit", "1:65536"}, 2, "invalid value '1:65536' for --unit"},
        {{"--unit", "5", "--unit", "0x5"}, 2, "address 5 given twice"},
        {{"--set", "23=1"}, 2, "invalid value '23=1' for --set"},
        {{"--set", "13"}, 2, "invalid value '13' for --set"},
        {{"--time-scale", "inf"}, 2, "invalid value 'inf' for --time-scale"},
        {{"--drop", "1.5"}, 2, "invalid value '1.5' for --drop"},
        {{"--com", "256"}, 2, "invalid value '256' for --com"},
        {{"--seed", "2147483648"}, 2, "invalid value '2147483648' for --seed"},
        {{"--bogus", "--unit", "0"}, 2, "unknown option '--bogus'"},
        {{"--unit", "0", "--bogus"}, 2, "invalid value '0' for --unit"},
        {{"--unit", "0", "--pace=1"}, 2, "invalid value '0' for --unit"},
        {{"--pace=1", "--unit", "0"}, 2, "option --pace takes no value"},
        {{"--bogus", "--pace=1"}, 2, "unknown option '--bogus'"},
        {{"--travel-at", "1"}, 2, "invalid value '1' for --travel-at"},
        {{"--travel-at", "1=0"}, 2, "invalid value '1=0' for --travel-at"},
        {{"--travel-at", "248=5"}, 2, "invalid value '248=5' for --travel-at"},
        {{"--travel-at", "1=5", "--travel-at", "1=6"}, 2, "address 1 given twice for --travel-at"},
        {{"--local", "0"}, 2, "invalid value '0' for --local"},
        {{"--stuck", "1:5"}, 2, "invalid value '1:5' for --stuck"},
        {{"--edge-log="}, 2, "invalid value '' for --edge-log"},
        {{"--unit", "3", "--travel-at", "1=5"}, 2, "no unit at address 1 for --travel-at"},
        {{"--unit", "3", "--local", "3", "--local", "4"}, 2, "no unit at address 4 for --local"},
        {{"--stuck", "2"}, 2, "no unit at address 2 for --stuck"},
        {{"--max-seconds", "0.05", "--unit=7:3", "--unit", "x10", "--set=$d=0xFFFF", "--seed",
          "0x10", "--pace", "--pace"},
         0,
         nullptr},
        {{"--max-seconds=0.05", "--time-scale", "1e3", "--drop", "1", "--bad-crc=0", "--gap", "1",
          "--delay", "600000", "--hangup-after", "0", "--refuse-writes"},
         0,
         nullptr},
        {{"--max-seconds", "0.05", "--unit", "2", "--unit", "9:2", "--travel-at", "2=0.5",
          "--travel-at=9=1e2", "--local", "2", "--local=2", "--stuck", "9", "--edge-log",
          "/dev/null"},
         0,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Ended ended = RunToEnd(c.args);
        EXPECT_EQ(ended.status, c.status);
        // stderr must be exactly the fault line followed by the help hint, or empty when the run
        // is clean.
        EXPECT_EQ(ended.err, c.fault == nullptr
                                 ? std::string()
                                 : std::string("zrt1-sim: ") + c.fault +
                                       "\nTry 'zrt1-sim --help' for more information.\n");
    }
}

// Help ends with status 0 and prints the same text whether asked for by -h, by --help with a
// value, or after other options and repeated. Unlike --pace, --help accepts '=x' without
// complaint, yet a fault elsewhere on the line still wins, as --help --bogus above shows.
TEST(SimProcess, HelpIsTheSameHoweverAskedFor) {
    const Ended help = RunToEnd({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zrt1-sim [OPTION]...\n", 0), 0u);
    EXPECT_EQ(help.err, "");
    const std::vector<std::vector<std::string>> cases = {
        {"-h"}, {"--help=x"}, {"--pace", "--help", "-h"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Ended ended = RunToEnd(args);
        EXPECT_EQ(ended.status, 0);
        EXPECT_EQ(ended.out, help.out);
        EXPECT_EQ(ended.err, "");
    }
}

TEST(SimProcess, HelpNamesEveryOption) {
    // popen runs the command through the shell, and pclose returns the wait status, which is 0
    // only for a normal exit with status 0.
    std::FILE* out = popen(ZRT1_SIM_PATH " --help", "r");
    ASSERT_NE(out, nullptr);
    std::string help;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr)
        help += buffer;
    EXPECT_EQ(pclose(out), 0);
    // Each name only needs to appear somewhere in the help text.
    for (const char* option :
         {"--link",         "--com",   "--device",      "--unit", "--set",     "--time-scale",
          "--pace",         "--log",   "--max-seconds", "--drop", "--bad-crc", "--delay",
          "--hangup-after", "--seed",  "--travel",      "--gap",  "--help",    "--travel-at",
          "--local",        "--stuck", "--edge-log"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The test runs once with SIGINT and once with SIGTERM. --link makes a link at the given path, and
// --com 7 makes one named COM7 under the ports directory of the test's config home; both point at
// the simulator's line. The master reaches the unit through COM7, and after the signal the process
// must end with status 0 and both links must be gone.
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
        // lstat examines the link itself, so it fails only once the link has been removed, not
        // merely when its target is gone.
        EXPECT_NE(lstat(link.c_str(), &st), 0);
        EXPECT_NE(lstat(com.c_str(), &st), 0);
    }
}

// With no requests at all, --max-seconds 0.2 must end the run with status 0 well inside the
// five-second wait.
TEST(SimProcess, EndsByItselfAfterMaxSeconds) {
    ztest::SimProcess sim({"--max-seconds", "0.2"});
    ASSERT_TRUE(sim.started()) << sim.error();
    EXPECT_EQ(sim.waitExit(5000), 0);
}

TEST(SimProcess, LimitsTooFarOffToComeNeverCome) {
    // 1e10 s is beyond what the clock counts in nanoseconds from boot; the valve's travel at
    // this time scale is too.
    ztest::SimProcess sim({"--max-seconds", "1e10", "--time-scale", "1e-300"});
    // Even with its time limit and the valve's travel out of reach, the unit accepts the open
    // command and keeps answering, and the process ends with status 0 when stopped.
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());
    EXPECT_TRUE(master.write(RegCommand, {CmdOpen}));
    EXPECT_EQ(master.reg(RegFirmwareVersion), 5);
    EXPECT_EQ(sim.stop(), 0);
}

// With --hangup-after 2, the first two reads succeed and the third fails. The process then exits
// with status 0, and reads after the exit fail too.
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
    // poll must report the watcher ready, with POLLHUP among its events, showing the line was hung
    // up rather than only readable.
    EXPECT_EQ(poll(&pfd, 1, 2000), 1);
    EXPECT_TRUE(pfd.revents & POLLHUP);
    close(watcher);
}

// Each fault is certain, either probability 1 or a 400 ms delay beyond the 200 ms timeout, and the
// seed is fixed. The master sees a timeout or a CRC error, and the log holds one frame of the
// given kind: tx-dropped for a dropped answer, plain tx for a corrupted or delayed one.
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
    // The 2000 ms timeout lets the master wait out the 150 ms delay. The check allows 10 ms below
    // the configured delay.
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
    // With half the answers dropped at seed 7, some but not all of the 20 writes are confirmed.
    // Yet the counter must reach 20, because every write was stored whether or not its answer
    // arrived.
    int confirmed = 0;
    for (int i = 0; i < 20; ++i)
        confirmed += master.write(RegFirstSetpoint, {10}) ? 1 : 0;
    EXPECT_GT(confirmed, 0);
    EXPECT_LT(confirmed, 20);
    int counter = -1;
    // The counter's own answer can be dropped too, and reg then returns -1, so the counter is read
    // up to 50 times until one answer arrives.
    for (int i = 0; i < 50 && counter < 0; ++i)
        counter = master.reg(RegSetpointChangeCounter);
    EXPECT_EQ(counter, 20);
}

} // namespace
