// The simulator's --edge-log: the true moments of each unit's commands and register changes,
// which benchmarks of a master's timing measure against; with per-unit strokes and a stuck
// valve, and with answers paced at the real byte rate.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/commands.h"
#include "device/registers.h"
#include "tests/integration/sim_master.h"
#include "tests/support/simprocess.h"

namespace {

using namespace zdevice;
using Clock = std::chrono::steady_clock;

struct Edge {
    double seconds;
    int unit;
    std::string what; // "io 0x0016", ...
};

// The edge log as written so far; a line out of format fails the test.
std::vector<Edge> ReadEdges(const std::string& file) {
    static const std::regex format(
        R"(([0-9]+\.[0-9]{6}) ([0-9]+) (command [0-9]+|io 0x[0-9a-f]{4}|abnormal 0x[0-9a-f]{4}|state [0-9]+ [0-9]+))");
    std::vector<Edge> edges;
    for (const std::string& line : ztest::SimProcess::ReadLines(file)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, format)) << line;
        if (!m.empty())
            edges.push_back({std::stod(m[1]), std::stoi(m[2]), m[3]});
    }
    return edges;
}

// Waits up to `timeoutMs` until the log holds `what` for `unit`.
std::vector<Edge> WaitForEdge(const std::string& file, int unit, const std::string& what,
                              int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<Edge> edges = ReadEdges(file);
        for (const Edge& e : edges) {
            if (e.unit == unit && e.what == what)
                return edges;
        }
        if (Clock::now() >= end)
            return edges;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

TEST(SimEdges, LogsTheModelsMomentsOfEachUnit) {
    // Strokes of 4 s, 8 s and a stuck valve; leaving a switch takes a tenth of the stroke,
    // the hold-on 2 s, the reach limit 30 s; the clock runs 20 times faster than real time.
    const std::string file = ::testing::TempDir() + "sim_edges_units.log";
    std::remove(file.c_str());
    ztest::SimProcess sim({"--time-scale", "20", "--unit", "1", "--unit", "2", "--unit", "3",
                           "--travel", "4", "--travel-at", "2=8", "--stuck", "3", "--edge-log",
                           file});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());
    for (int unit = 1; unit <= 3; ++unit) {
        master.setSlave(unit);
        ASSERT_TRUE(master.write(RegCommand, {CmdOpen}));
    }

    const struct {
        int unit;
        double after; // unit seconds after the command
        const char* what;
    } expected[] = {
        {1, 0, "command 1"},          {1, 0, "io 0x0016"},    {1, 0, "state 21 2"},
        {1, 0.4, "io 0x0014"},        {1, 0.4, "state 22 2"}, {1, 3.6, "io 0x0015"},
        {1, 3.6, "state 23 2"},       {1, 5.6, "io 0x0005"},  {1, 5.6, "state 3 3"},
        {2, 0, "command 1"},          {2, 0, "io 0x0016"},    {2, 0, "state 21 2"},
        {2, 0.8, "io 0x0014"},        {2, 0.8, "state 22 2"}, {2, 7.2, "io 0x0015"},
        {2, 7.2, "state 23 2"},       {2, 9.2, "io 0x0005"},  {2, 9.2, "state 3 3"},
        {3, 0, "command 1"},          {3, 0, "io 0x0016"},    {3, 0, "state 21 2"},
        {3, 0.4, "io 0x0014"},        {3, 0.4, "state 22 2"}, {3, 30.4, "io 0x0004"},
        {3, 30.4, "abnormal 0x0801"}, {3, 30.4, "state 5 5"},
    };
    WaitForEdge(file, 1, "state 3 3", 5000);
    WaitForEdge(file, 2, "state 3 3", 5000);
    const std::vector<Edge> edges = WaitForEdge(file, 3, "state 5 5", 5000);
    for (int unit = 1; unit <= 3; ++unit) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        std::vector<Edge> own;
        for (const Edge& e : edges) {
            if (e.unit == unit)
                own.push_back(e);
        }
        std::vector<std::string> want;
        for (const auto& x : expected) {
            if (x.unit == unit)
                want.push_back(x.what);
        }
        std::vector<std::string> got;
        for (const Edge& e : own)
            got.push_back(e.what);
        ASSERT_EQ(got, want);
        std::size_t i = 0;
        for (const auto& x : expected) {
            if (x.unit != unit)
                continue;
            // Printed with 6 decimals: two moments differ by their true distance to 1 µs.
            EXPECT_NEAR(own[i].seconds - own[0].seconds, x.after / 20, 2e-6) << x.what;
            ++i;
        }
    }
}

TEST(SimEdges, PacedAnswersShowEveryEdgeBeforeTheRequest) {
    // Real time, real byte timing: leave at 0.05 s, reach at 0.45 s, hold-on 1 s.
    const std::string file = ::testing::TempDir() + "sim_edges_paced.log";
    std::remove(file.c_str());
    ztest::SimProcess sim({"--pace", "--travel", "0.5", "--set", "17=1", "--edge-log", file});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());
    ASSERT_EQ(master.reg(RegIo), 0x0006);

    const Clock::time_point beforeCommand = Clock::now();
    ASSERT_TRUE(master.write(RegCommand, {CmdOpen}));
    const Clock::time_point afterCommand = Clock::now();
    struct Poll {
        double sent, answered; // host seconds
        int io;
    };
    std::vector<Poll> polls;
    const auto end = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < end) {
        const Clock::time_point sent = Clock::now();
        const int io = master.reg(RegIo);
        polls.push_back({Since(sent), Since(Clock::now()), io});
        ASSERT_GE(io, 0);
        if (io == 0x0005)
            break;
    }
    const std::vector<Edge> all = WaitForEdge(file, 1, "io 0x0005", 1000);
    ASSERT_FALSE(all.empty());
    ASSERT_EQ(all[0].what, "command 1");
    // The command's model moment lies between its send and its confirmation, which places
    // the model's clock on ours within that bracket.
    const double offsetLow = Since(beforeCommand) - all[0].seconds;
    const double offsetHigh = Since(afterCommand) - all[0].seconds;

    // Register 1 through time: 0x0006 until the first edge, then each logged value.
    std::vector<std::pair<double, int>> timeline{{-1e9, 0x0006}};
    for (const Edge& e : all) {
        if (e.what.rfind("io ", 0) == 0)
            timeline.push_back({e.seconds, std::stoi(e.what.substr(3), nullptr, 16)});
    }
    ASSERT_EQ(timeline.size(), 5u); // before, moving, left, reached, done

    // Each answer shows the value in force at some moment between its request and its answer.
    std::vector<int> seen;
    for (const Poll& p : polls) {
        SCOPED_TRACE(p.io);
        const double from = p.sent - offsetHigh; // model seconds
        const double to = p.answered - offsetLow;
        bool fits = false;
        for (std::size_t k = 0; k < timeline.size(); ++k) {
            const double begin = timeline[k].first;
            const double until = k + 1 < timeline.size() ? timeline[k + 1].first : 1e9;
            if (timeline[k].second == p.io && begin <= to && until >= from)
                fits = true;
        }
        EXPECT_TRUE(fits) << "answer between " << from << " and " << to << " s";
        if (seen.empty() || seen.back() != p.io)
            seen.push_back(p.io);
    }
    // The travel was watched as it happened, not only its end.
    EXPECT_EQ(seen, (std::vector<int>{0x0016, 0x0014, 0x0015, 0x0005}));
}

} // namespace
