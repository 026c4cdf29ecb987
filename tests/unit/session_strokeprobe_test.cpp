// The stroke probe fed with synthetic fast polls of a valve whose true edge times are known.
#include <cmath>
#include <gtest/gtest.h>

#include "device/registers.h"
#include "session/strokeprobe.h"

namespace {

using namespace zsession;
using namespace zdevice;

// A move as it truly happened: the instants its edges came, in seconds.
struct TrueMove {
    int dir;
    double solenoidOn; // the unit switched the solenoid on (the command, or after its pause)
    double left;       // the start limit switch went off
    double reached;    // the target limit switch came on
    double off;        // the solenoid went off at the end of the hold-on
};

std::uint16_t IoAt(const TrueMove& m, double t) {
    const std::uint16_t start = m.dir > 0 ? IoClosedSwitch : IoOpenSwitch;
    const std::uint16_t target = m.dir > 0 ? IoOpenSwitch : IoClosedSwitch;
    const std::uint16_t solenoid = m.dir > 0 ? IoOpenSolenoid : IoCloseSolenoid;
    std::uint16_t io = IoSupply24V;
    if (t < m.left)
        io |= start;
    if (t >= m.reached)
        io |= target;
    if (t >= m.solenoidOn && t < m.off)
        io |= solenoid;
    return io;
}

// Feeds polls `gap` apart (the k-th one `jitter` * (k % 3) later) from `firstPoll` until the
// move is over; returns the steps measured.
std::vector<MeasuredStep> Probe(const TrueMove& m, double commandAt, double firstPoll, double gap,
                                double jitter = 0) {
    StrokeProbe probe(m.dir, commandAt, {commandAt - gap, IoAt(m, commandAt - gap), 1, 1, 0});
    std::vector<MeasuredStep> steps;
    for (int k = 0; k < 100000 && probe.state() != MoveState::Done; ++k) {
        const double t = firstPoll + k * gap + jitter * (k % 3);
        for (const MeasuredStep& s : probe.feed({t, IoAt(m, t), 0, 0, 0}))
            steps.push_back(s);
        EXPECT_NE(probe.state(), MoveState::Unexpected);
        if (probe.state() == MoveState::Unexpected)
            break;
    }
    return steps;
}

TEST(StrokeProbe, EveryStepWithinHalfAPollGapOfTheTruth) {
    struct Case {
        const char* what;
        TrueMove move;
        double commandAt, firstPoll, gap, jitter;
    };
    const Case cases[] = {
        {"opening, 7 ms polls", {1, 10.0, 10.3, 12.7, 14.7}, 10.0, 10.006, 0.007, 0},
        {"closing, uneven polls", {-1, 5.0, 5.65, 11.85, 13.85}, 5.0, 5.004, 0.007, 0.002},
        {"hold-on of 0 s", {1, 1.0, 1.3, 3.7, 3.7}, 1.0, 1.007, 0.012, 0},
        // The unit waits out its pause: the solenoid comes on long after the command.
        {"after the unit's pause", {1, 4.0, 4.3, 6.7, 8.7}, 1.5, 1.506, 0.007, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto steps = Probe(c.move, c.commandAt, c.firstPoll, c.gap, c.jitter);
        ASSERT_EQ(steps.size(), 3u);
        const double truth[3] = {c.move.left - c.move.solenoidOn, c.move.reached - c.move.left,
                                 c.move.off - c.move.reached};
        const StrokeStep order[3] = {StrokeStep::Leave, StrokeStep::Travel, StrokeStep::HoldOn};
        // Two edges, each placed within half a gap (plus the jitter) of where it was.
        const double bound = c.gap + 2 * c.jitter + 1e-9;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(steps[i].step, order[i]);
            EXPECT_NEAR(steps[i].seconds, truth[i], bound) << i;
            EXPECT_FALSE(steps[i].partial);
            EXPECT_FALSE(steps[i].unitExceeded);
        }
    }
}

TEST(StrokeProbe, TheCommandsInstantStartsTheMoveWhenTheFirstPollShowsTheSolenoidOn) {
    // Polls 50 ms apart: the leave time still starts at the command, not midway to the poll.
    StrokeProbe p(1, 2.0, {1.99, IoClosedSwitch, 1, 1, 0});
    EXPECT_TRUE(p.feed({2.05, IoClosedSwitch | IoOpenSolenoid, 21, 2, 0}).empty());
    EXPECT_DOUBLE_EQ(p.stateSince(), 2.0);
    const auto leave = p.feed({2.10, IoOpenSolenoid, 22, 2, 0});
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_NEAR(leave[0].seconds, 0.075, 1e-12);
}

TEST(StrokeProbe, AMoveFromBetweenTheSwitchesHasOnlyAPartialTravel) {
    StrokeProbe p(-1, 0.0, {-0.01, 0, 5, 5, 0});
    EXPECT_TRUE(p.feed({0.01, IoCloseSolenoid, 42, 4, 0}).empty());
    const auto travel = p.feed({1.01, IoCloseSolenoid | IoClosedSwitch, 42, 4, 0});
    ASSERT_EQ(travel.size(), 1u);
    EXPECT_EQ(travel[0].step, StrokeStep::Travel);
    EXPECT_TRUE(travel[0].partial);
    // From the command (the first poll showed the solenoid on) to midway between the polls.
    EXPECT_NEAR(travel[0].seconds, 0.51, 1e-12);
}

TEST(StrokeProbe, AUnitThatGivesUpOnTheWayFailsTheStepItRaised) {
    // Stuck: the valve leaves КВЗ but never reaches КВО; the unit drops the solenoid at its
    // travel limit and raises "Превышено время дохода КВО".
    StrokeProbe p(1, 0.0, {-0.01, IoClosedSwitch, 1, 1, 0});
    p.feed({0.01, IoClosedSwitch | IoOpenSolenoid, 21, 2, 0});
    ASSERT_EQ(p.feed({0.31, IoOpenSolenoid, 22, 2, 0}).size(), 1u);
    EXPECT_TRUE(p.feed({5.0, IoOpenSolenoid, 22, 2, 0}).empty());
    const auto travel = p.feed(
        {5.32, 0, 1, 1, static_cast<std::uint16_t>(AbnReachOpenSwitchTime | AbnOpenNotDone)});
    EXPECT_EQ(p.state(), MoveState::Failed);
    ASSERT_EQ(travel.size(), 1u);
    EXPECT_EQ(travel[0].step, StrokeStep::Travel);
    EXPECT_TRUE(travel[0].unitExceeded);
    EXPECT_TRUE(travel[0].partial);
    EXPECT_NEAR(travel[0].seconds, 5.16 - 0.16, 1e-9);
}

TEST(StrokeProbe, WhatAMoveDoesNotExplainIsUnexpected) {
    struct Case {
        const char* what;
        std::uint16_t io; // register 1 in the sample after the valve left КВЗ
        bool localWatched;
        Surprise surprise;
    };
    const Case cases[] = {
        {"closing solenoid", IoOpenSolenoid | IoCloseSolenoid, false, Surprise::OtherSolenoid},
        {"back on КВЗ", IoOpenSolenoid | IoClosedSwitch, false, Surprise::BackOnStart},
        {"solenoid off, no reason", 0, false, Surprise::SolenoidOff},
        {"local mode", IoOpenSolenoid | IoLocalControl, true, Surprise::LocalMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeProbe p(1, 0.0, {-0.01, IoClosedSwitch, 1, 1, 0});
        p.watchLocalMode(c.localWatched);
        p.feed({0.01, IoClosedSwitch | IoOpenSolenoid, 21, 2, 0});
        p.feed({0.31, IoOpenSolenoid, 22, 2, 0});
        EXPECT_EQ(p.state(), MoveState::Travelling);
        EXPECT_TRUE(p.feed({0.5, c.io, 22, 2, 0}).empty());
        EXPECT_EQ(p.state(), MoveState::Unexpected);
        EXPECT_EQ(p.surprise(), c.surprise);
    }
    // Below level 3 bit 15 means nothing.
    StrokeProbe old(1, 0.0, {-0.01, IoClosedSwitch, 1, 1, 0});
    old.feed({0.01, IoClosedSwitch | IoOpenSolenoid | IoLocalControl, 21, 2, 0});
    EXPECT_EQ(old.state(), MoveState::Leaving);
    // Leaving the target during the hold-on.
    StrokeProbe hold(1, 0.0, {-0.01, IoClosedSwitch, 1, 1, 0});
    hold.feed({0.01, IoOpenSwitch | IoOpenSolenoid, 23, 2, 0});
    EXPECT_EQ(hold.state(), MoveState::HoldingOn);
    hold.feed({0.02, IoOpenSolenoid, 22, 2, 0});
    EXPECT_EQ(hold.surprise(), Surprise::LeftTarget);
}

TEST(StrokeVerdict, LimitsAndHoldOns) {
    struct Limit {
        double seconds;
        int limit;
        bool unitExceeded;
        Verdict verdict;
    };
    const Limit limits[] = {
        {5.0, 10, false, Verdict::Fits},    {7.9, 10, false, Verdict::Fits},
        {8.1, 10, false, Verdict::Tight},  // under a fifth of the limit left
        {28.5, 30, false, Verdict::Tight}, // under 2 s left
        {10.0, 10, false, Verdict::Tight},  {10.01, 10, false, Verdict::Exceeded},
        {3.0, 10, true, Verdict::Exceeded}, // the unit's word counts
        {50.0, 0, false, Verdict::Off},
    };
    for (const Limit& l : limits)
        EXPECT_EQ(JudgeLimit(l.seconds, l.limit, l.unitExceeded), l.verdict)
            << l.seconds << " of " << l.limit;

    struct Hold {
        double seconds;
        int set;
        Verdict verdict;
    };
    const Hold holds[] = {
        {2.0, 2, Verdict::Fits}, {2.29, 2, Verdict::Fits},  {2.31, 2, Verdict::Differs},
        {0.0, 0, Verdict::Fits}, {10.9, 10, Verdict::Fits}, {8.9, 10, Verdict::Differs},
    };
    for (const Hold& h : holds)
        EXPECT_EQ(JudgeHoldOn(h.seconds, h.set), h.verdict) << h.seconds << " for " << h.set;
}

TEST(StrokeVerdict, SuggestedLimitsAreWholeSecondsInsideTheRange) {
    struct Case {
        double longest;
        LimitMargin margin;
        int slot;
        int limit;
    };
    const Case cases[] = {
        {6.4, {0.5, 0}, 2, 10},   // 9.6 up to 10
        {20.0, {0.25, 0}, 3, 25}, // exactly 25.0 stays 25
        {6.4, {0.2, 0}, 2, 9},    // 7.68 would leave 1.6 s, tight: at least 2 s of room
        {20.0, {0.1, 0}, 2, 25},  // 22 would leave under a fifth, tight: 20 / 0.8
        {0.3, {0.2, 0}, 0, 3},    // below the range: its lowest, not 0 (that would switch it off)
        {300, {0, 2}, 2, 255},    // above the range: its highest
        {6.4, {0, 2}, 1, 9},      // seconds added
    };
    for (const Case& c : cases) {
        const int limit = SuggestLimit(c.longest, c.margin, c.slot);
        EXPECT_EQ(limit, c.limit) << c.longest;
        if (limit < 255) {
            EXPECT_EQ(JudgeLimit(c.longest, limit, false), Verdict::Fits) << c.longest;
        }
    }
}

} // namespace
