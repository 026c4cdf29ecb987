// The polling of a whole line: whose turn it is, and the health kept per unit.
#include <gtest/gtest.h>

#include "session/linehealth.h"
#include "session/linepoll.h"

namespace {

using zlink::LinkFailure;
using zsession::LineHealth;
using zsession::UnitCondition;

// Ten exchanges go in, but the Read failure and the BadRequestSize refusal are not counted, which
// leaves 8. Wrong shape counts UnexpectedAnswer plus WrongLength, which is 2. Only the four None
// exchanges are answered, and the 900 ms maximum is kept even though it falls beyond the
// histogram.
TEST(LineHealth, SortsExchangesByOutcomeAndKeepsMedianAndLargestOfTheAnswered) {
    LineHealth h;
    const struct {
        LinkFailure failure;
        double ms;
    } exchanges[] = {
        {LinkFailure::None, 31.0},          {LinkFailure::None, 30.0},
        {LinkFailure::None, 45.5},          {LinkFailure::NoAnswer, 160.0},
        {LinkFailure::BadCrc, 31.0},        {LinkFailure::UnexpectedAnswer, 31.0},
        {LinkFailure::WrongLength, 12.0},   {LinkFailure::Read, 5.0}, // the adapter's, not counted
        {LinkFailure::BadRequestSize, 0.0}, {LinkFailure::None, 900.0}, // beyond the histogram
    };
    for (const auto& e : exchanges)
        h.exchange(e.failure, e.ms);
    EXPECT_EQ(h.exchanges(), 8u);
    EXPECT_EQ(h.timeouts(), 1u);
    EXPECT_EQ(h.badCrc(), 1u);
    EXPECT_EQ(h.wrongShape(), 2u);
    EXPECT_EQ(h.answered(), 4u);
    EXPECT_DOUBLE_EQ(h.maxMs(), 900.0);
    // Answered: 30, 31, 45.5, 900: the lower median is 31, to the histogram's resolution.
    EXPECT_NEAR(h.medianMs(), 31.0, LineHealth::BinMs);
}

// With no answered exchange, both the median and the maximum read 0.
TEST(LineHealth, NothingAnsweredHasNoTimes) {
    LineHealth h;
    h.exchange(LinkFailure::NoAnswer, 160);
    EXPECT_EQ(h.medianMs(), 0);
    EXPECT_EQ(h.maxMs(), 0);
}

// Turns go round the list and skip waiting units that are not yet due. At 5.0 unit 7 is due and is
// taken. The next turn passes 12 (due at 7.0) and takes 3. At 7.5 unit 7 waits until 10, so unit
// 12 is taken, then 3.
TEST(LinePoller, TakesUnitsInTurnAndWaitingOnesOnlyWhenTheirRetryIsDue) {
    zlink::ModbusSession session;
    zsession::LinePoller poller(session, {3, 7, 12});
    auto& units = poller.units();
    units[1].condition = UnitCondition::Lost;
    units[1].retryAt = 5.0;
    units[2].condition = UnitCondition::Unsupported;
    units[2].retryAt = 7.0;

    std::vector<int> order;
    for (double now : {0.0, 1.0, 2.0, 5.0, 5.0, 7.5, 7.5}) {
        zsession::LineUnit* u = poller.next(now);
        order.push_back(u->address);
        if (u->condition != UnitCondition::Connecting)
            u->retryAt = now + 5; // as a failed try sets it
    }
    EXPECT_EQ(order, (std::vector<int>{3, 3, 3, 7, 3, 12, 3}));

    units[0].condition = UnitCondition::Lost;
    units[0].retryAt = 9.0;
    units[1].retryAt = 8.0;
    units[2].retryAt = 8.5;
    // All three units are now waiting and none is due at 7.9, so nothing is returned. nextDue
    // reports the earliest retry, 8.0.
    EXPECT_EQ(poller.next(7.9), nullptr);
    EXPECT_DOUBLE_EQ(poller.nextDue(), 8.0);
}

// While the poller exists, the session's Trace is replaced by the poller's own hook, which still
// forwards to the original. On destruction, both the hook and its context are restored.
TEST(LinePoller, GivesTheSessionsTraceBackAndFeedsItMeanwhile) {
    zlink::ModbusSession session;
    int seen = 0;
    session.Trace = [](void* context, const zlink::TraceEvent&) { ++*static_cast<int*>(context); };
    session.TraceContext = &seen;
    const zlink::TraceHook original = session.Trace;
    {
        zsession::LinePoller poller(session, {1});
        ASSERT_NE(session.Trace, original);
        session.Trace(session.TraceContext, zlink::TraceEvent{});
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(session.Trace, original);
    EXPECT_EQ(session.TraceContext, &seen);
}

// No polls gives 0. Five polls spanning 1.0 to 1.2 leave four gaps, so 0.2 / 4 = 0.05.
TEST(LinePoller, RefreshPeriodIsTheMeanTimeBetweenAcceptedPolls) {
    zsession::LineUnit u;
    EXPECT_EQ(zsession::RefreshPeriod(u), 0);
    u.polls = 5;
    u.firstAcceptedAt = 1.0;
    u.lastAcceptedAt = 1.2;
    EXPECT_NEAR(zsession::RefreshPeriod(u), 0.05, 1e-9);
}

} // namespace
