// The simulated unit drives its valve: commands move it through the state codes, the limit
// switches and solenoids follow, the timing parameters raise protections.

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "device/commands.h"
#include "device/registers.h"
#include "device/valvestates.h"
#include "tests/integration/sim_master.h"
#include "tests/support/simprocess.h"

namespace {

using namespace zdevice;
using Clock = std::chrono::steady_clock;

// Polls the whole block until `done` holds or `timeoutMs` pass; returns every block seen.
template <typename Pred>
std::vector<std::vector<std::uint16_t>> PollUntil(SimMaster& master, Pred done, int timeoutMs) {
    // Every non-empty read is kept, including the one that meets `done`. On success that block is
    // the last element. On timeout the vector holds only what was read, and it is empty if every
    // read failed.
    std::vector<std::vector<std::uint16_t>> seen;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        auto block = master.read(0, RegisterCount);
        // An empty block is never handed to `done`, because the predicates index into it.
        if (!block.empty()) {
            seen.push_back(block);
            if (done(block))
                break;
        }
        // Reads are 3 ms apart, so a state shorter than that can fall between two polls. That is
        // why the traces are checked as subsequences and not as exact lists.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return seen;
}

// The distinct values of one register, in the order they appeared.
std::vector<int> Trace(const std::vector<std::vector<std::uint16_t>>& blocks, int reg) {
    std::vector<int> codes;
    for (const auto& b : blocks) {
        // Runs of equal values collapse into one: readings 1, 1, 21, 21, 22 give {1, 21, 22}. A
        // value that returns later is added again.
        if (codes.empty() || codes.back() != b[static_cast<std::size_t>(reg)])
            codes.push_back(b[static_cast<std::size_t>(reg)]);
    }
    return codes;
}

// Checks that the values of `part` occur in `whole` in the same order, with gaps allowed; each
// search starts just after the previous match. {1, 22, 3} is in {1, 21, 22, 23, 3}, {22, 21} is
// not, and an empty `part` always is.
bool IsSubsequence(const std::vector<int>& part, const std::vector<int>& whole) {
    auto it = whole.begin();
    for (int v : part) {
        it = std::find(it, whole.end(), v);
        if (it == whole.end())
            return false;
        ++it;
    }
    return true;
}

// Both lists must tell the same story: a step of a move is the move's short code.
void ExpectCodesAgree(const std::vector<std::uint16_t>& b) {
    // The detailed code picks the rule. 21 to 26 require StateOpening as the short code, and 41 to
    // 46 require StateClosing. Any other code must equal the short code, so detailed 3 needs short
    // 3.
    const int detailed = b[RegValveStateDetailed];
    const int shortCode = b[RegValveStateShort];
    if (detailed >= 21 && detailed <= 26)
        EXPECT_EQ(shortCode, StateOpening) << detailed;
    else if (detailed >= 41 && detailed <= 46)
        EXPECT_EQ(shortCode, StateClosing) << detailed;
    else
        EXPECT_EQ(shortCode, detailed);
}

TEST(SimValve, OpensAndClosesThroughItsSteps) {
    // Stroke 10 s, hold-on 2 s, pause 5 s; twenty times faster than life.
    ztest::SimProcess sim({"--time-scale", "20"});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());

    ASSERT_TRUE(master.write(RegCommand, {CmdOpen}));
    auto seen = PollUntil(
        master, [](const auto& b) { return b[RegValveStateDetailed] == StateOpen; }, 5000);
    ASSERT_FALSE(seen.empty());
    const auto opening = Trace(seen, RegValveStateDetailed);
    // The observed trace is the `part`, so it may skip codes the polling missed. A code outside
    // the list, or one out of order, fails the check.
    EXPECT_TRUE(IsSubsequence(opening, {1, 21, 22, 23, 3})) << ::testing::PrintToString(opening);
    // Without this check, a jump from 1 straight to 3 would pass, since {1, 3} is a subsequence of
    // the expected list.
    EXPECT_TRUE(std::count(opening.begin(), opening.end(), 21) +
                    std::count(opening.begin(), opening.end(), 22) >
                0)
        << "never seen moving";
    for (const auto& b : seen) {
        ExpectCodesAgree(b);
        const int code = b[RegValveStateDetailed];
        if (code == 21 || code == 22 || code == 23) {
            EXPECT_TRUE(b[RegIo] & IoOpenSolenoid);
            EXPECT_FALSE(b[RegIo] & IoCloseSolenoid);
            EXPECT_TRUE(b[RegBlockReasons] & BlkOpening);
        }
        if (code == 21) {
            EXPECT_TRUE(b[RegIo] & IoClosedSwitch);
        }
        if (code == 22) {
            EXPECT_FALSE(b[RegIo] & (IoClosedSwitch | IoOpenSwitch));
        }
    }
    // seen.back() is the block that met the predicate only when PollUntil did not time out; the
    // ASSERT_EQ below stops the test in that case.
    const auto open = seen.back();
    ASSERT_EQ(open[RegValveStateDetailed], StateOpen);
    // This is an exact comparison: once open, no bit of RegIo may be set apart from the open
    // switch and the supply.
    EXPECT_EQ(open[RegIo], IoOpenSwitch | IoSupply24V);
    EXPECT_EQ(open[RegBlockReasons], BlkOpen);
    EXPECT_EQ(open[RegLastCommand], LastOpenRemote);
    EXPECT_EQ(open[RegCommandCounter], 1);

    // Opening an open valve is refused: nothing counts.
    ASSERT_TRUE(master.write(RegCommand, {CmdOpen}));
    // The write itself is acknowledged; only the unchanged counter shows that the command was
    // refused.
    EXPECT_EQ(master.reg(RegCommandCounter), 1);

    ASSERT_TRUE(master.write(RegCommand, {CmdClose}));
    seen = PollUntil(
        master, [](const auto& b) { return b[RegValveStateDetailed] == StateClosed; }, 5000);
    ASSERT_FALSE(seen.empty());
    const auto closing = Trace(seen, RegValveStateDetailed);
    // A close must pass through 46 before 41, 42 and 43. As with the open, the trace may skip
    // codes but not reorder them.
    EXPECT_TRUE(IsSubsequence(closing, {3, 46, 41, 42, 43, 1}))
        << ::testing::PrintToString(closing);
    for (const auto& b : seen)
        ExpectCodesAgree(b);
    const auto closed = seen.back();
    ASSERT_EQ(closed[RegValveStateDetailed], StateClosed);
    EXPECT_EQ(closed[RegIo], IoClosedSwitch | IoSupply24V);
    EXPECT_EQ(closed[RegBlockReasons], BlkClosed);
    EXPECT_EQ(closed[RegLastCommand], LastCloseRemote);
    EXPECT_EQ(closed[RegCommandCounter], 2);
}

TEST(SimValve, StopInterruptsAMove) {
    // A time scale of 5, against 20 above, makes each phase last longer in real time, so the poll
    // can catch StepTravel.
    ztest::SimProcess sim({"--time-scale", "5", "--travel", "20"});
    ASSERT_TRUE(sim.started()) << sim.error();
    SimMaster master(sim.path(), 1);
    ASSERT_TRUE(master.connected());

    ASSERT_TRUE(master.write(RegCommand, {CmdOpen}));
    auto seen = PollUntil(
        master, [](const auto& b) { return b[RegValveStateDetailed] == StepTravel; }, 5000);
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back()[RegValveStateDetailed], StepTravel);
    ASSERT_TRUE(master.write(RegCommand, {CmdStop}));

    // This read comes at once, with no polling, so the stop must already show by the time its
    // write is confirmed.
    const auto stopped = master.read(0, RegisterCount);
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped[RegValveStateDetailed], StepStopped);
    EXPECT_EQ(stopped[RegValveStateShort], StateOpening);
    EXPECT_EQ(stopped[RegIo] & (IoOpenSolenoid | IoCloseSolenoid), 0);
    EXPECT_EQ(stopped[RegLastCommand], LastStopRemote);
    // Both the open and the stop are counted.
    EXPECT_EQ(stopped[RegCommandCounter], 2);

    // After the pause the valve rests between its end positions.
    seen = PollUntil(
        master, [](const auto& b) { return b[RegValveStateDetailed] != StepStopped; }, 5000);
    // Any code other than StepStopped ends the poll, so the checks below test which state the
    // valve settled in. A timeout leaves a StepStopped block last and fails them.
    ASSERT_FALSE(seen.empty());
    const auto rest = seen.back();
    EXPECT_EQ(rest[RegValveStateDetailed], StateIntermediate);
    EXPECT_EQ(rest[RegValveStateShort], StateIntermediate);
    EXPECT_EQ(rest[RegIo] & (IoOpenSwitch | IoClosedSwitch), 0);
}

// At time scale 200, a 60 s stroke leaves its switch in 6 s and then needs 54 s, past the 30 s
// limit. A 200 s stroke needs 20 s to leave, past the 10 s limit, which is 100 ms of real time.
TEST(SimValve, SlowTravelRaisesItsProtectionUntilReset) {
    // Leaving a switch takes a tenth of the stroke, reaching the other the rest: a stroke of
    // 60 s misses the 30 s reach limit, one of 200 s the 10 s leave limit; a stuck valve
    // leaves its switch in time and never reaches the other.
    const struct {
        const char* name;
        const char* stroke;
        bool stuck;
        // When set, registers 1 to 3 are preset and a close is commanded instead of an open.
        bool fromOpen;
        std::uint16_t abnormal;
        std::uint16_t switches; // limit switches on where the move ends
    } cases[] = {
        {"open, reach", "60", false, false, AbnReachOpenSwitchTime | AbnOpenNotDone, 0},
        {"open, leave", "200", false, false, AbnLeaveClosedSwitchTime | AbnOpenNotDone,
         IoClosedSwitch},
        {"close, reach", "60", false, true, AbnReachClosedSwitchTime | AbnCloseNotDone, 0},
        {"close, leave", "200", false, true, AbnLeaveOpenSwitchTime | AbnCloseNotDone,
         IoOpenSwitch},
        {"open, stuck", "10", true, false, AbnReachOpenSwitchTime | AbnOpenNotDone, 0},
        {"close, stuck", "10", true, true, AbnReachClosedSwitchTime | AbnCloseNotDone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--time-scale", "200", "--travel", c.stroke};
        if (c.fromOpen)
            args.insert(args.end(), {"--set", "1=5", "--set", "2=3", "--set", "3=3"});
        if (c.stuck)
            args.insert(args.end(), {"--stuck", "1"});
        ztest::SimProcess sim(args);
        ASSERT_TRUE(sim.started()) << sim.error();
        SimMaster master(sim.path(), 1);
        ASSERT_TRUE(master.connected());

        ASSERT_TRUE(master.write(RegCommand, {c.fromOpen ? CmdClose : CmdOpen}));
        // The first block with any abnormal bit is the one checked, so both expected bits must
        // appear together.
        auto seen = PollUntil(
            master, [](const auto& b) { return b[RegAbnormal] != 0; }, 5000);
        ASSERT_FALSE(seen.empty());
        auto failed = seen.back();
        EXPECT_EQ(failed[RegAbnormal], c.abnormal);
        EXPECT_TRUE(failed[RegBlockReasons] & BlkFailure);
        EXPECT_EQ(failed[RegIo] & (IoOpenSolenoid | IoCloseSolenoid), 0);
        // In the leave cases the starting switch is still on. In the reach and stuck cases no
        // switch is on.
        EXPECT_EQ(failed[RegIo] & (IoOpenSwitch | IoClosedSwitch), c.switches);

        // Blocked until the protections are reset.
        const int count = failed[RegCommandCounter];
        // Repeating the failed command is refused: the counter and the abnormal bits stay as they
        // were.
        ASSERT_TRUE(master.write(RegCommand, {c.fromOpen ? CmdClose : CmdOpen}));
        EXPECT_EQ(master.reg(RegCommandCounter), count);
        EXPECT_EQ(master.reg(RegAbnormal), c.abnormal);

        ASSERT_TRUE(master.write(RegCommand, {CmdResetProtections}));
        const auto reset = master.read(0, RegisterCount);
        ASSERT_FALSE(reset.empty());
        EXPECT_EQ(reset[RegAbnormal], 0);
        EXPECT_FALSE(reset[RegBlockReasons] & BlkFailure);
        EXPECT_EQ(reset[RegLastCommand], LastResetRemote);
        // The reset counts as a command even though the move before it failed.
        EXPECT_EQ(reset[RegCommandCounter], count + 1);
    }
}

TEST(SimValve, BlockingReasonsRefuseMoves) {
    const struct {
        const char* preset;
        std::uint16_t command;
    } cases[] = {
        {"5=0x1001", CmdOpen},  // no solenoid supply
        {"5=0x1400", CmdOpen},  // hardware interlock
        {"1=0x0086", CmdOpen},  // opening solenoid broken
        {"1=0x0006", CmdClose}, // already closed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        ztest::SimProcess sim({"--time-scale", "100", "--set", c.preset});
        ASSERT_TRUE(sim.started()) << sim.error();
        SimMaster master(sim.path(), 1);
        ASSERT_TRUE(master.connected());
        ASSERT_TRUE(master.write(RegCommand, {c.command}));
        // 50 ms at time scale 100 is five simulated seconds. A refused command leaves the counter
        // at 0, the valve closed and both solenoids off.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto b = master.read(0, RegisterCount);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b[RegCommandCounter], 0);
        EXPECT_EQ(b[RegValveStateDetailed], StateClosed);
        EXPECT_EQ(b[RegIo] & (IoOpenSolenoid | IoCloseSolenoid), 0);
    }
}

TEST(SimValve, LocalControlRefusesOpenAndCloseFromTheLine) {
    // Local control is --local, or bit 15 of register 1 from firmware 3 on; the write of a
    // command is confirmed either way, and stop and reset still act.
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool shown; // register 1 bit 15
        // This field differs from `shown` for firmware 2. There --local refuses without showing
        // bit 15, and a preset bit 15 shows without refusing.
        bool local;
    } cases[] = {
        {"--local, firmware 5", {"--local", "1"}, true, true},
        {"--local, firmware 3", {"--unit", "1:3", "--local", "1"}, true, true},
        {"--local, firmware 2", {"--unit", "1:2", "--local", "1"}, false, true},
        {"--local outlives a preset", {"--local", "1", "--set", "1=0x0006"}, true, true},
        {"preset bit 15, firmware 4", {"--unit", "1:4", "--set", "1=0x8006"}, true, true},
        {"preset bit 15, firmware 2", {"--unit", "1:2", "--set", "1=0x8006"}, true, false},
        {"remote", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--time-scale", "100"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ztest::SimProcess sim(args);
        ASSERT_TRUE(sim.started()) << sim.error();
        SimMaster master(sim.path(), 1);
        ASSERT_TRUE(master.connected());
        // Below firmware 4 only registers 0 to 21 are read, so every register checked here must
        // lie in that range.
        const int registers = master.reg(RegFirmwareVersion) >= 4 ? RegisterCount : 22;

        ASSERT_TRUE(master.write(RegCommand, {CmdOpen}));
        auto b = master.read(0, registers);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ((b[RegIo] & IoLocalControl) != 0, c.shown);
        // A refused open leaves the counter at 0 and the short code at StateClosed. An accepted
        // one counts 1 and starts StateOpening.
        EXPECT_EQ(b[RegCommandCounter], c.local ? 0 : 1);
        EXPECT_EQ(b[RegValveStateShort], c.local ? StateClosed : StateOpening);

        // Stop acts in local control too, and the model's rewrite of register 1 keeps bit 15.
        ASSERT_TRUE(master.write(RegCommand, {CmdStop}));
        ASSERT_TRUE(master.write(RegCommand, {CmdResetProtections}));
        b = master.read(0, registers);
        ASSERT_FALSE(b.empty());
        // Stop and reset count in every case, giving 2 under local control and 3 remotely, where
        // the open counted too.
        EXPECT_EQ(b[RegCommandCounter], c.local ? 2 : 3);
        EXPECT_EQ(b[RegLastCommand], LastResetRemote);
        EXPECT_EQ((b[RegIo] & IoLocalControl) != 0, c.shown);
        EXPECT_EQ(b[RegIo] & (IoOpenSolenoid | IoCloseSolenoid), 0);
    }
}

} // namespace
