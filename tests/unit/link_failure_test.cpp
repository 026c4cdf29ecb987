// Each failure of the link has a kind for the program, a text for the operator and a word in the
// frame trace, and the three always agree: the kind in LastFailure, the text in LastError, and
// the trace's answer event with the same kind, its word and the text.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "link/linkfailure.h"
#include "link/linktrace.h"
#include "link/modbusrtu.h"
#include "tests/support/linkfailureprint.h"
#include "tests/support/linkreasons.h"
#include "tests/support/ptypeer.h"
#include "tests/support/streampeer.h"

using zlink::LinkFailure;
namespace texts = ztest::linkreasons;

namespace {

// What the trace hook saw of one transaction.
struct Seen {
    // Counts request and answer events together.
    int events = 0;
    LinkFailure failure = LinkFailure::None; // of the answer event
    std::string outcome;                     // the answer line after " | "
};

// Trace hook; context must point to a Seen. Every event is counted, but only an answer event sets
// the kind and the text after the first " | " of its formatted line.
void record(void* context, const zlink::TraceEvent& e) {
    Seen& seen = *static_cast<Seen*>(context);
    ++seen.events;
    if (e.direction != zlink::TraceDirection::Answer)
        return;
    seen.failure = e.failure;
    const std::string line = zlink::FormatTraceLine(e);
    seen.outcome = line.substr(line.find(" | ") + 3);
}

// What the test does to the stream after queuing the answer: nothing, end the stream, or hang up.
enum class Peer { Stays, EndsStream, Gone };

struct Case {
    const char* name;
    bool write;
    std::uint16_t count; // registers asked for
    const char* answer;  // what the unit has sent, in hex
    Peer peer;
    // Registers transferred on success (9 read, 1 written), 0 for a protocol failure, -1 for a
    // port failure.
    int result;
    LinkFailure failure;
    std::string text;
    const char* label; // the outcome's word in the trace
};

TEST(LinkFailure, EachKindHasItsTextAndTraceWord) {
    // Unit 1, function 3, 0x12 = 18 data bytes, so nine registers; the bad-CRC case differs only
    // in its last byte.
    const char* nine = "01 03 12 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 05 9C B1";
    // The exception answer is 5 bytes where nine registers need 3 + 18 + 2 = 23, so it counts as a
    // wrong length. Counts 126 and 124 are one above the Modbus limits of 125 for a read and 123
    // for a write.
    const Case cases[] = {
        {"read answered", false, 9, nine, Peer::Stays, 9, LinkFailure::None, "", "ok"},
        {"silence", false, 9, "", Peer::Stays, 0, LinkFailure::NoAnswer, texts::NoAnswer,
         "time-out"},
        {"two bytes", false, 9, "01 03", Peer::Stays, 0, LinkFailure::NoAnswer, texts::NoAnswer,
         "time-out"},
        {"bad CRC", false, 9,
         "01 03 12 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 05 9C 4E", Peer::Stays, 0,
         LinkFailure::BadCrc, texts::BadCrc, "CRC error"},
        {"another unit and function", false, 9, "02 04 00 D2 C0", Peer::Stays, 0,
         LinkFailure::UnexpectedAnswer, texts::UnexpectedAnswer, "unexpected answer"},
        {"exception answer", false, 9, "01 83 02 C0 F1", Peer::Stays, 0, LinkFailure::WrongLength,
         texts::ReadWrongLength5Of23, "wrong length"},
        {"no registers", false, 0, "", Peer::Stays, 0, LinkFailure::BadRequestSize,
         texts::BadRequestSize, "refused"},
        {"too many registers", false, 126, "", Peer::Stays, 0, LinkFailure::BadRequestSize,
         texts::BadRequestSize, "refused"},
        {"stream ends", false, 9, "01 03 12 00 01 00 02 00 03 00", Peer::EndsStream, -1,
         LinkFailure::Read, texts::ReadFailed, "port failure"},
        {"peer gone", false, 9, "", Peer::Gone, -1, LinkFailure::Write, texts::WriteFailed,
         "port failure"},
        {"write echoed", true, 1, "01 10 00 00 00 01 01 C9", Peer::Stays, 1, LinkFailure::None, "",
         "ok"},
        {"echo of another register", true, 1, "01 10 00 01 00 01 50 09", Peer::Stays, 0,
         LinkFailure::UnexpectedAnswer, texts::UnexpectedAnswer, "unexpected answer"},
        {"write exception answer", true, 1, "01 90 02 CD C1", Peer::Stays, 0,
         LinkFailure::WrongLength, texts::WriteWrongLength5, "wrong length"},
        {"write silence", true, 1, "", Peer::Stays, 0, LinkFailure::NoAnswer, texts::NoAnswer,
         "time-out"},
        {"write too many", true, 124, "", Peer::Stays, 0, LinkFailure::BadRequestSize,
         texts::BadRequestSize, "refused"},
    };
    // Zeroed source big enough for the largest write count, so even the refused write of 124
    // points at valid memory.
    const std::array<std::uint16_t, 124> words{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ztest::StreamPeer peer(100);
        ASSERT_TRUE(peer.ok());
        // The answer is queued before the request is sent, so it is already waiting when the
        // session reads.
        peer.send(ztest::FromHex(c.answer));
        if (c.peer == Peer::EndsStream)
            peer.endOfStream();
        if (c.peer == Peer::Gone)
            peer.hangUp();
        zlink::ModbusSession s;
        // Matches the first byte of the answers; the answer from unit 2 is therefore unexpected.
        s.MbAddr = 1;
        // An earlier failure: a success leaves it as it was, a failure replaces both halves.
        s.LastFailure = LinkFailure::Timeouts;
        s.LastError = "earlier";
        Seen seen;
        s.Trace = &record;
        s.TraceContext = &seen;

        const int result =
            c.write ? zlink::WriteMultipleRegisters(s, peer.handle(), 0, words.data(), c.count)
                    : zlink::ReadHoldingRegisters(s, peer.handle(), 0, c.count);

        EXPECT_EQ(result, c.result);
        const bool ok = c.failure == LinkFailure::None;
        // A success keeps the earlier kind and text.
        EXPECT_EQ(s.LastFailure, ok ? LinkFailure::Timeouts : c.failure);
        EXPECT_EQ(s.LastError, ok ? "earlier" : c.text);
        // A refused size sends nothing and gives one event, which is the answer event, since only
        // answer events set seen.failure; every other case gives a request and an answer.
        EXPECT_EQ(seen.events, c.failure == LinkFailure::BadRequestSize ? 1 : 2);
        EXPECT_EQ(seen.failure, c.failure);
        // For example, the read success must end in "ok, registers: 9", and a failure in its word,
        // a colon and the same text as LastError.
        EXPECT_EQ(seen.outcome,
                  ok ? std::string(c.label) + ", registers: " + std::to_string(c.result)
                     : std::string(c.label) + ": " + c.text);
    }
}

// Opening fails before any transaction, with no trace: the kind and the text.
TEST(LinkFailure, OpeningFailuresHaveTheirKind) {
    // A real terminal opens and takes line settings, so a negative time-out can fail only at the
    // time-out step.
    ztest::PtyPeer terminal;
    // mkstemp creates a regular file that opens but is not a terminal, so setting the line fails.
    char plain[] = "/tmp/zrt-not-a-terminal-XXXXXX";
    const int fd = mkstemp(plain);
    ASSERT_GE(fd, 0);
    close(fd);

    struct OpenCase {
        const char* name;
        std::string path;
        std::int32_t commTimeout;
        LinkFailure failure;
        std::string text;
    };
    const OpenCase cases[] = {
        {"missing device", "/dev/zrt-no-such-device", 100, LinkFailure::Open,
         texts::OpenFailedPath("/dev/zrt-no-such-device")},
        {"not a terminal", plain, 100, LinkFailure::LineSettings, texts::LineSettingsFailed},
        {"negative time-out", terminal.slavePath(), -1, LinkFailure::Timeouts,
         texts::TimeoutsFailed},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        zlink::ModbusSession s;
        s.CommTimeout = c.commTimeout;
        // Each case fails at a different stage, after open, then line settings, then time-outs,
        // and returns InvalidHandle.
        EXPECT_EQ(zlink::OpenCommDevice(s, c.path, c.path), zlink::InvalidHandle);
        EXPECT_EQ(s.LastFailure, c.failure);
        EXPECT_EQ(s.LastError, c.text);
    }
    // The file was kept after close so the second case could open it, and it is removed only here.
    unlink(plain);
}

} // namespace
