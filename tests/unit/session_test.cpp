// The session layer's pure parts: the parameter write plan and the stroke meter.
#include <gtest/gtest.h>

#include "device/registers.h"
#include "session/setpointwrite.h"
#include "session/strokemeter.h"

namespace {

using namespace zsession;

TEST(SetpointPlan, ChecksEverySlotAndFillsThoseWithoutAnEdit) {
    SetpointInput in;
    const char* texts[8] = {"0", "3", "10", "255", "0", "2", "5", "1000"};
    for (int i = 0; i < 8; ++i)
        in.texts[static_cast<std::size_t>(i)] = texts[i];
    in.intermediateOn = true;

    struct Case {
        int count, level;
        std::vector<std::uint16_t> words;
    };
    const Case cases[] = {
        {8, 3, {0, 3, 10, 255, 0, 2, 5, 1000}},
        {10, 4, {0, 3, 10, 255, 0, 2, 5, 1000, 0, 1}},
        // A version-0 read sizes nothing for the list: slot 9 is written as 0 like slot 8.
        {10, 0, {0, 3, 10, 255, 0, 2, 5, 1000, 0, 0}},
    };
    for (const Case& c : cases) {
        const SetpointPlan p = PlanSetpointWrite(in, c.count, c.level);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.count, c.count);
        EXPECT_EQ(std::vector<std::uint16_t>(p.words.begin(), p.words.begin() + p.count), c.words);
    }

    // The lowest failing slot is named, whatever fails after it.
    in.texts[3] = "2";
    in.texts[1] = " 1";
    in.texts[6] = "";
    EXPECT_EQ(PlanSetpointWrite(in, 10, 5).badSlot, 1);
    in.texts[1] = "$FF"; // the text-to-integer rule reads hexadecimal
    EXPECT_EQ(PlanSetpointWrite(in, 10, 5).badSlot, 3);
}

// Register 1 as the unit shows a move: switches and solenoids.
RegisterImage io(std::uint16_t bits) {
    RegisterImage r{};
    r[zdevice::RegIo] = bits;
    return r;
}

TEST(StrokeMeter, TimesEachStepOfAMoveFromTheFirstPollThatShowsIt) {
    using namespace zdevice;
    StrokeMeter m;
    EXPECT_TRUE(m.feed(0.0, io(IoClosedSwitch)).empty());
    EXPECT_TRUE(m.feed(1.0, io(IoClosedSwitch | IoOpenSolenoid)).empty());
    auto leave = m.feed(1.5, io(IoOpenSolenoid));
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0].step, StrokeStep::Leave);
    EXPECT_DOUBLE_EQ(leave[0].seconds, 0.5);
    EXPECT_EQ(leave[0].slot, 0);
    EXPECT_TRUE(m.feed(4.0, io(IoOpenSolenoid)).empty());
    auto travel = m.feed(7.25, io(IoOpenSwitch | IoOpenSolenoid));
    ASSERT_EQ(travel.size(), 1u);
    EXPECT_EQ(travel[0].direction, 1);
    EXPECT_DOUBLE_EQ(travel[0].seconds, 5.75);
    EXPECT_EQ(travel[0].slot, 2);
    auto hold = m.feed(9.25, io(IoOpenSwitch));
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(hold[0].step, StrokeStep::HoldOn);
    EXPECT_DOUBLE_EQ(hold[0].seconds, 2.0);
    EXPECT_EQ(hold[0].slot, 4);

    // Closing, stopped on the way: no travel time; started again later from between the
    // switches: no leave and no travel either, since it left no switch.
    EXPECT_TRUE(m.feed(20.0, io(IoOpenSwitch | IoCloseSolenoid)).empty());
    EXPECT_EQ(m.feed(21.0, io(IoCloseSolenoid)).size(), 1u); // leave КВО, slot 1
    EXPECT_TRUE(m.feed(22.0, io(0)).empty());                // stop
    EXPECT_TRUE(m.feed(30.0, io(IoCloseSolenoid)).empty());
    EXPECT_TRUE(m.feed(33.0, io(IoClosedSwitch | IoCloseSolenoid)).empty());
}

} // namespace
