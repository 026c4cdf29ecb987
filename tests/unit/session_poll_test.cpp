// What the front ends do with a unit, over a socket pair behind the session's handle: the peer
// end holds the unit's answers before each call, the requests are read back from it, and the
// stream's clock never sleeps. The polling cycle's first read, sizing and version gate, its
// failure rule, the search probe, the command write, and the status read of a register image.
#include <gtest/gtest.h>

#include <string>

#include "device/commands.h"
#include "device/registers.h"
#include "device/valvestates.h"
#include "session/command.h"
#include "session/pollcycle.h"
#include "session/probe.h"
#include "session/statusview.h"
#include "tests/support/linkfailureprint.h"
#include "tests/support/ptypeer.h"
#include "tests/support/streampeer.h"

using zlink::LinkFailure;
using ztest::FromHex;
using ztest::ToHex;

namespace {

using namespace zsession;

// A session on the stream, talking to unit 1.
struct Line {
    Line() {
        session.hComm = peer.handle();
        session.MbAddr = 1;
    }
    // Puts the unit's answers into the stream; `gone` makes the peer vanish after them.
    void answer(const std::string& hex, bool gone = false) {
        peer.send(FromHex(hex));
        if (gone)
            peer.hangUp();
    }
    ztest::StreamPeer peer{100};
    zlink::ModbusSession session;
};

// Answers of unit 1: register 0 holds 0A0B, register 8 the firmware version, the last register
// of a block 1357, every other register 0.
const std::string Version3 = "01 03 12 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 E6 6B";
const std::string Version4 = "01 03 12 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 A7 A9";
const std::string Version5 = "01 03 12 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 66 69";
const std::string Version6 = "01 03 12 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 06 26 68";
const std::string Version0 = "01 03 12 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A6 6A";
const std::string Block22Version3 =
    "01 03 2C 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 57 E9 B1";
const std::string Block23Version4 =
    "01 03 2E 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 57 EF 63";
const std::string Block23Version5 =
    "01 03 2E 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 57 2F 62";
const std::string Block23Version6 =
    "01 03 2E 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 06 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 57 6F 60";
const std::string Block22Version0 =
    "01 03 2C 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 57 E8 76";
// The requests to unit 1: registers 0 to 8, 0 to 21, 0 to 22.
const std::string Read9 = "01 03 00 00 00 09 85 CC";
const std::string Read22 = "01 03 00 00 00 16 C4 04";
const std::string Read23 = "01 03 00 00 00 17 05 C4";

std::string then(const std::string& a, const std::string& b) {
    return a + " " + b;
}

// The first poll of a connection: the version read sizes the block, the block's version is
// accepted from 1 to 5 only.
TEST(Poll, FirstPollSizesTheBlockByVersionAndGatesIt) {
    struct Case {
        const char* name;
        std::string answers;
        bool gone; // the peer vanishes after the answers
        std::string requests;
        PollOutcome outcome;
        unsigned version;
        int pollCount;
        int setpointCount;
        LinkFailure failure;
    };
    const Case cases[] = {
        {"firmware 3: 22 registers", then(Version3, Block22Version3), false, then(Read9, Read22),
         PollOutcome::Accepted, 3, 22, 8, LinkFailure::None},
        {"firmware 4: 23 registers", then(Version4, Block23Version4), false, then(Read9, Read23),
         PollOutcome::Accepted, 4, 23, 10, LinkFailure::None},
        {"firmware 5, the newest", then(Version5, Block23Version5), false, then(Read9, Read23),
         PollOutcome::Accepted, 5, 23, 10, LinkFailure::None},
        {"firmware 6 refused", then(Version6, Block23Version6), false, then(Read9, Read23),
         PollOutcome::VersionRefused, 6, 23, 10, LinkFailure::None},
        {"firmware 0 refused", then(Version0, Block22Version0), false, then(Read9, Read22),
         PollOutcome::VersionRefused, 0, 22, 8, LinkFailure::None},
        {"no answer to the version read", "", false, Read9, PollOutcome::Tolerated, 0, 0, 0,
         LinkFailure::NoAnswer},
        {"version read, no block", Version4, false, then(Read9, Read23), PollOutcome::Tolerated, 0,
         23, 10, LinkFailure::NoAnswer},
        {"port gone", "", true, "", PollOutcome::PortFailed, 0, 0, 0, LinkFailure::Write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        ASSERT_TRUE(line.peer.ok());
        line.answer(c.answers, c.gone);
        PollState st;

        const PollResult r = Poll(line.session, st.fields());

        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.failure, c.failure);
        const bool accepted = c.outcome == PollOutcome::Accepted;
        EXPECT_EQ(r.firstAccepted, accepted);
        EXPECT_EQ(st.FeatureLevel, accepted ? static_cast<int>(c.version) : 0);
        EXPECT_EQ(st.PollCount, c.pollCount);
        EXPECT_EQ(st.SetpointCount, c.setpointCount);
        EXPECT_EQ(st.FailCount, c.outcome == PollOutcome::Tolerated ? 1 : 0);
        EXPECT_EQ(ToHex(line.peer.received()), c.requests);
        if (accepted || c.outcome == PollOutcome::VersionRefused) {
            EXPECT_EQ(st.Regs[0], 0x0A0B);
            EXPECT_EQ(st.Regs[zdevice::RegFirmwareVersion], c.version);
            EXPECT_EQ(st.Regs[static_cast<std::size_t>(c.pollCount - 1)], 0x1357);
        }
    }
}

// Once a version is accepted each poll is the block read alone; failed polls pass silently
// until FailedPollLimit come in a row, and only a complete block changes the image.
TEST(Poll, ThreeFailedPollsInARowEndTheConnection) {
    struct Step {
        std::string answer;
        PollOutcome outcome;
        int failCount;
        LinkFailure failure;
    };
    const Step steps[] = {
        {"", PollOutcome::Tolerated, 1, LinkFailure::NoAnswer},
        {"01 03 2E 00 00", PollOutcome::Tolerated, 2, LinkFailure::BadCrc},
        {Block23Version4, PollOutcome::Accepted, 0, LinkFailure::None},
        {"", PollOutcome::Tolerated, 1, LinkFailure::NoAnswer},
        {"01 83 02 C0 F1", PollOutcome::Tolerated, 2, LinkFailure::WrongLength},
        {"", PollOutcome::GaveUp, 3, LinkFailure::NoAnswer},
    };
    Line line;
    ASSERT_TRUE(line.peer.ok());
    PollState st;
    st.FeatureLevel = 4;
    st.PollCount = 23;
    st.SetpointCount = 10;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("poll " + std::to_string(i + 1));
        line.answer(s.answer);
        const RegisterImage before = st.Regs;

        const PollResult r = Poll(line.session, st.fields());

        EXPECT_EQ(r.outcome, s.outcome);
        EXPECT_EQ(r.failure, s.failure);
        EXPECT_FALSE(r.firstAccepted);
        EXPECT_EQ(st.FailCount, s.failCount);
        EXPECT_EQ(st.FeatureLevel, 4);
        EXPECT_EQ(ToHex(line.peer.received()), Read23);
        if (s.outcome == PollOutcome::Accepted) {
            EXPECT_EQ(st.Regs[22], 0x1357);
        } else {
            EXPECT_EQ(st.Regs, before);
        }
    }
}

// The search's probe: registers 0 to 8 at each address; offered only with a version the
// polling cycle accepts.
TEST(Probe, ReadsTheVersionAtTheAddressAndOffersOnlySupportedUnits) {
    struct Case {
        const char* name;
        int address;
        const char* answer;
        bool gone;
        const char* request;
        LinkStatus status;
        unsigned version;
        bool offered;
        LinkFailure failure;
    };
    const Case cases[] = {
        {"firmware 4", 7, "07 03 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 95 27",
         false, "07 03 00 00 00 09 85 AA", LinkStatus::Done, 4, true, LinkFailure::None},
        {"firmware 6", 7, "07 03 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 06 14 E6",
         false, "07 03 00 00 00 09 85 AA", LinkStatus::Done, 6, false, LinkFailure::None},
        {"firmware 0", 32, "20 03 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 C5 31",
         false, "20 03 00 00 00 09 83 7D", LinkStatus::Done, 0, false, LinkFailure::None},
        {"silence", 7, "", false, "07 03 00 00 00 09 85 AA", LinkStatus::NoAnswer, 0, false,
         LinkFailure::NoAnswer},
        {"another unit answers", 7, "02 04 00 D2 C0", false, "07 03 00 00 00 09 85 AA",
         LinkStatus::NoAnswer, 0, false, LinkFailure::UnexpectedAnswer},
        {"port gone", 7, "", true, "", LinkStatus::PortFailed, 0, false, LinkFailure::Write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        ASSERT_TRUE(line.peer.ok());
        line.answer(c.answer, c.gone);

        const ProbeResult r = Probe(line.session, c.address);

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.version(), c.version);
        EXPECT_EQ(r.offered(), c.offered);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(line.session.MbAddr, c.address);
        EXPECT_EQ(ToHex(line.peer.received()), c.request);
    }
}

// A command goes alone into register 0; the unit's echo of that request is the only success.
TEST(SendCommand, WritesTheCommandWordAlone) {
    struct Case {
        const char* name;
        std::uint16_t command;
        const char* answer;
        bool gone;
        const char* request;
        LinkStatus status;
        LinkFailure failure;
    };
    const Case cases[] = {
        {"open, echoed", zdevice::CmdOpen, "01 10 00 00 00 01 01 C9", false,
         "01 10 00 00 00 01 02 00 01 67 90", LinkStatus::Done, LinkFailure::None},
        {"reset, echoed", zdevice::CmdResetProtections, "01 10 00 00 00 01 01 C9", false,
         "01 10 00 00 00 01 02 00 08 A7 96", LinkStatus::Done, LinkFailure::None},
        {"stop, silence", zdevice::CmdStop, "", false, "01 10 00 00 00 01 02 00 04 A7 93",
         LinkStatus::NoAnswer, LinkFailure::NoAnswer},
        {"close, echo of register 13", zdevice::CmdClose, "01 10 00 0D 00 01 90 0A", false,
         "01 10 00 00 00 01 02 00 02 27 91", LinkStatus::NoAnswer, LinkFailure::UnexpectedAnswer},
        {"port gone", zdevice::CmdOpen, "", true, "", LinkStatus::PortFailed, LinkFailure::Write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        ASSERT_TRUE(line.peer.ok());
        line.answer(c.answer, c.gone);

        EXPECT_EQ(SendCommand(line.session, c.command), c.status);
        if (c.status != LinkStatus::Done) {
            EXPECT_EQ(line.session.LastFailure, c.failure);
        }
        EXPECT_EQ(ToHex(line.peer.received()), c.request);
    }
}

// The status read of one image at each firmware level: what is lit depends on the registers
// alone, what the firmware has on its level.
TEST(ViewStatus, LitFromTheRegistersSupportedByTheLevel) {
    RegisterImage regs{};
    regs[zdevice::RegIo] = 0xA040; // bits 6 (lubrication), 13 (interlock out), 15 (local)
    regs[zdevice::RegValveStateDetailed] = 43; // hold-on when closing
    regs[zdevice::RegValveStateShort] = 9;     // no known state
    regs[zdevice::RegAbnormal] = 0x2000;       // bit 13
    regs[zdevice::RegBlockReasons] = 0x2000;   // bit 13, failure
    regs[zdevice::RegLastCommand] = 0x0200;    // bit 9, open from the external buttons
    regs[zdevice::RegCommandCounter] = 0x1234;
    regs[zdevice::RegSetpointChangeCounter] = 0xFEDC;

    struct Case {
        int level;
        bool interlockOut, localMode, failure, externalOpen;
    };
    const Case cases[] = {
        {1, true, false, false, false},
        {2, true, false, true, false},
        {3, false, true, true, true},
        {5, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const StatusView v = ViewStatus(regs, c.level);

        ASSERT_EQ(v.groups.size(), 4u);
        const int shownRegs[] = {1, 4, 5, 6};
        for (std::size_t g = 0; g < 4; ++g) {
            EXPECT_EQ(v.groups[g].table->reg, shownRegs[g]);
            EXPECT_EQ(v.groups[g].value, regs[static_cast<std::size_t>(shownRegs[g])]);
        }
        const auto at = [&](std::size_t group, int bit) {
            for (const IndicationView& i : v.groups[group].indications)
                if (i.entry->bit == bit)
                    return i;
            ADD_FAILURE() << "no bit " << bit << " in group " << group;
            return IndicationView{nullptr, false, false};
        };
        // An indication by group and bit, whether it is lit and whether the level has it.
        struct Expect {
            std::size_t group;
            int bit;
            bool lit, supported;
        };
        const Expect expects[] = {
            {0, 0, false, true},          {0, 6, true, false}, {0, 13, true, c.interlockOut},
            {0, 15, true, c.localMode},   {1, 13, true, true}, {2, 13, true, c.failure},
            {3, 9, true, c.externalOpen}, {3, 0, false, true},
        };
        for (const Expect& e : expects) {
            SCOPED_TRACE("group " + std::to_string(e.group) + " bit " + std::to_string(e.bit));
            const IndicationView i = at(e.group, e.bit);
            EXPECT_EQ(i.lit, e.lit);
            EXPECT_EQ(i.supported, e.supported);
        }
        EXPECT_EQ(zdevice::ValveState1Entries[v.valveState1Entry].code, 43);
        EXPECT_EQ(v.valveState2Entry, zdevice::ValveState2EntryCount - 1);
        EXPECT_EQ(v.commandCounter, 0x1234);
        EXPECT_EQ(v.setpointChangeCounter, 0xFEDC);
    }
}

} // namespace
