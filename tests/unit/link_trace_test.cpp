// The frame trace: each transaction reports its request and its answer with the outcome, and a
// session without a hook reports nothing.
#include <gtest/gtest.h>

#include "link/linktrace.h"
#include "link/modbusrtu.h"
#include "tests/support/frames.h"
#include "tests/support/hex.h"
#include "tests/support/linkreasons.h"
#include "tests/support/streampeer.h"

using ztest::Bytes;
using ztest::FromHex;
namespace frames = ztest::frames;
namespace reasons = ztest::linkreasons;

namespace {

// One trace event as the hook received it: its direction and its formatted line with the first 12
// characters cut off, so the expected strings do not depend on the wall clock.
struct Recorded {
    zlink::TraceDirection direction;
    std::string line; // the formatted line without its time stamp
};

// The hook given to the session as Trace, with TraceContext pointing at the test's vector of
// Recorded. The 12 characters dropped are the time stamp, whose layout
// TimeStampIsLocalTimeWithMilliseconds checks.
void record(void* context, const zlink::TraceEvent& e) {
    const std::string line = zlink::FormatTraceLine(e);
    static_cast<std::vector<Recorded>*>(context)->push_back({e.direction, line.substr(12)});
}

// Appends the Modbus CRC of the bytes so far, low byte first and then high byte.
Bytes withCrc(Bytes f) {
    const std::uint16_t crc = zlink::ModbusCrc16(f.data(), f.size());
    f.push_back(crc & 0xFF);
    f.push_back(crc >> 8);
    return f;
}

struct Case {
    const char* name;
    bool write;
    std::uint16_t count; // registers asked for
    Bytes answer;        // what the unit sends back
    bool hangUp;         // the peer is gone before the request
    std::string expected;
};

} // namespace

// Each case runs on its own peer and session, so no answer or hang-up left in the stream carries
// over to the next case.
TEST(LinkTrace, EachTransactionTellsItsRequestAndOutcome) {
    const std::string read9 = std::string(" -> ") + frames::ReadVersionRequest;
    // Unit 1, function 3, 18 data bytes: nine registers, with register 8 holding 5.
    const Bytes nine = withCrc({1, 3, 18, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 5});
    Bytes badCrc = nine;
    // Flipping the last CRC byte keeps the answer at its full 23 bytes, so only the CRC check can
    // reject it.
    badCrc.back() ^= 0xFF;
    const Case cases[] = {
        {"read ok", false, 9, nine, false,
         " <- 01 03 12 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 05 " +
             ztest::ToHex(Bytes(nine.end() - 2, nine.end())) + " | ok, registers: 9"},
        {"time-out",
         false,
         9,
         {},
         false,
         std::string(" <- (nothing) | time-out: ") + reasons::NoAnswer},
        {"crc", false, 9, badCrc, false,
         " <- " + ztest::ToHex(badCrc) + " | CRC error: " + reasons::BadCrc},
        {"exception", false, 9, FromHex(frames::ReadExceptionAnswer), false,
         std::string(" <- ") + frames::ReadExceptionAnswer +
             " | wrong length: " + reasons::ReadWrongLength5Of23},
        {"other unit", false, 9, withCrc({2, 4, 0}), false,
         " <- " + ztest::ToHex(withCrc({2, 4, 0})) +
             " | unexpected answer: " + reasons::UnexpectedAnswer},
        {"refused",
         false,
         200,
         {},
         false,
         std::string(" <- (nothing) | refused: ") + reasons::BadRequestSize},
        {"write ok", true, 1, FromHex(frames::CommandAnswer), false,
         std::string(" <- ") + frames::CommandAnswer + " | ok, registers: 1"},
        {"port gone",
         true,
         1,
         {},
         true,
         std::string(" <- (nothing) | port failure: ") + reasons::WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ztest::StreamPeer peer(100);
        ASSERT_TRUE(peer.ok());
        zlink::ModbusSession s;
        s.MbAddr = 1;
        std::vector<Recorded> events;
        s.Trace = &record;
        s.TraceContext = &events;
        // An empty answer leaves the stream silent, which gives the time-out case.
        if (!c.answer.empty())
            peer.send(c.answer);
        if (c.hangUp)
            peer.hangUp();
        const std::uint16_t open = zlink::ToWireOrder(1);
        if (c.write)
            zlink::WriteMultipleRegisters(s, peer.handle(), 0, &open, c.count);
        else
            zlink::ReadHoldingRegisters(s, peer.handle(), 0, c.count);

        // A count above 125 is refused before any request is written. The only event is then the
        // answer line with "(nothing)", so the request check is skipped.
        const bool refused = c.count > 125;
        ASSERT_EQ(events.size(), refused ? 1u : 2u);
        if (!refused) {
            EXPECT_EQ(events[0].direction, zlink::TraceDirection::Request);
            const std::string request =
                c.write ? std::string(" -> ") + frames::OpenCommandRequest : read9;
            EXPECT_EQ(events[0].line, request);
        }
        EXPECT_EQ(events.back().direction, zlink::TraceDirection::Answer);
        EXPECT_EQ(events.back().line, c.expected);
    }
}

TEST(LinkTrace, TimeStampIsLocalTimeWithMilliseconds) {
    zlink::TraceEvent e;
    // Only the seconds and milliseconds are fixed by this value. The hour and minute fields depend
    // on the local time zone, so the test checks just ":01.234" at offset 5 and the colon at
    // offset 2.
    e.wallMs = 1234; // 1970-01-01 00:00:01.234 UTC
    e.direction = zlink::TraceDirection::Request;
    const std::string line = zlink::FormatTraceLine(e);
    ASSERT_GE(line.size(), 12u);
    EXPECT_EQ(line.substr(5, 7), ":01.234");
    EXPECT_EQ(line[2], ':');
}
