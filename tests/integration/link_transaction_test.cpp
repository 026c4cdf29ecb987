// Function 3 and 16 transactions over a pseudo-terminal: the exact request on the wire, and
// every reason a failed exchange leaves behind.
#include <thread>

#include "tests/integration/linkfixture.h"
#include "tests/support/frames.h"
#include "tests/support/linkreasons.h"

using ztest::Bytes;
using ztest::FromHex;
using ztest::ToHex;
namespace frames = ztest::frames;
namespace reasons = ztest::linkreasons;

namespace {

// Appends the CRC, low byte first.
std::string withCrc(const std::string& hex) {
    // FromHex turns the spaced hex text into bytes, so the CRC covers every byte given. For
    // example, a CRC of 0x1234 appends 34 and then 12.
    Bytes f = FromHex(hex);
    const std::uint16_t crc = zlink::ModbusCrc16(f.data(), f.size());
    f.push_back(crc & 0xFF);
    f.push_back(crc >> 8);
    return ToHex(f);
}

// A correct answer to a read of `count` registers holding 0x0100 + k in register k.
std::string readAnswer(std::uint8_t addr, int count, std::uint8_t function = 3) {
    char head[16];
    // The header holds the address, the function and the byte count 2 * count. For example,
    // readAnswer(1, 9) begins "01 03 12" and readAnswer(1, 22) begins "01 03 2C".
    std::snprintf(head, sizeof head, "%02X %02X %02X", addr, function, 2 * count);
    std::string hex = head;
    for (int k = 0; k < count; ++k) {
        char reg[16];
        // Each register is high byte 01 and low byte k & 0xFF. A 9-register answer is 3 + 18 + 2 =
        // 23 bytes once withCrc adds the CRC.
        std::snprintf(reg, sizeof reg, " %02X %02X", 1, k & 0xFF);
        hex += reg;
    }
    return withCrc(hex);
}

// One worked exchange. `request` is the exact hex the peer must receive, and `answer` is the hex
// it sends back.
struct FrameCase {
    const char* name;
    std::uint8_t addr;
    bool write;
    std::uint16_t first;
    std::vector<std::uint16_t> values; // the read's count is values.size()
    const char* request;
    std::string answer;
};

class Frames : public LinkFixture, public ::testing::WithParamInterface<FrameCase> {};

// The peer reads as many bytes as the expected request holds, replies, and then both the bytes
// sent and the returned count are checked.
TEST_P(Frames, RequestOnTheWireAndConfirmedResult) {
    const FrameCase& c = GetParam();
    s.MbAddr = c.addr;
    // A read asks for this many registers, and a write sends this many values.
    const auto count = static_cast<std::uint16_t>(c.values.size());
    std::vector<std::uint16_t> wire;
    // Values go through ToWireOrder before the write, matching what the write tests below pass in.
    for (auto v : c.values)
        wire.push_back(zlink::ToWireOrder(v));
    const Bytes expected = FromHex(c.request);
    // The peer gives the request at most 2000 ms to arrive, so a transaction that sends fewer
    // bytes shows up as a mismatch at the next check rather than a hang.
    const int r = run(expected.size(), reply(c.answer), [&] {
        return c.write ? zlink::WriteMultipleRegisters(s, s.hComm, c.first, wire.data(), count)
                       : zlink::ReadHoldingRegisters(s, s.hComm, c.first, count);
    });
    EXPECT_EQ(ToHex(request), ToHex(expected));
    // A successful transaction returns its register count, so a failure here prints the reason it
    // left in LastError.
    EXPECT_EQ(r, count) << s.LastError;
    if (!c.write) {
        // The stored answer is address, function, byte count, 2 * count data bytes and two CRC
        // bytes, 23 for nine registers. Writes skip this check.
        EXPECT_EQ(ToHex(Bytes(s.RxFrame, s.RxFrame + 5 + 2 * count)), c.answer);
    }
}

// Zero-filled: for reads only the size matters, since it becomes the register count.
const std::vector<std::uint16_t> nine(9), twentyTwo(22);
// Eight and ten parameter values, both written starting at register 13.
const std::vector<std::uint16_t> params3 = {0, 0, 10, 10, 2, 2, 5, 100};
const std::vector<std::uint16_t> params4 = {0, 0, 10, 10, 2, 2, 5, 100, 0, 1};

// The lambda names each instance after its case, as in
// Worked/Frames.RequestOnTheWireAndConfirmedResult/poll22.
INSTANTIATE_TEST_SUITE_P(
    Worked, Frames,
    ::testing::Values(
        FrameCase{"first_read", 1, false, 0, nine, frames::ReadVersionRequest, readAnswer(1, 9)},
        FrameCase{"poll22", 1, false, 0, twentyTwo, frames::Poll22Request, readAnswer(1, 22)},
        FrameCase{"probe5", 5, false, 0, nine, frames::Probe5Request, readAnswer(5, 9)},
        FrameCase{"probe32", 32, false, 0, nine, frames::Probe32Request, readAnswer(32, 9)},
        FrameCase{"open", 1, true, 0, {1}, frames::OpenCommandRequest, frames::CommandAnswer},
        FrameCase{"close", 1, true, 0, {2}, frames::CloseCommandRequest, frames::CommandAnswer},
        FrameCase{"stop", 1, true, 0, {4}, frames::StopCommandRequest, frames::CommandAnswer},
        FrameCase{"reset", 1, true, 0, {8}, frames::ResetCommandRequest, frames::CommandAnswer},
        FrameCase{"lubricate",
                  1,
                  true,
                  0,
                  {0x80},
                  frames::LubricateCommandRequest,
                  frames::CommandAnswer},
        FrameCase{"params_v3", 1, true, 13, params3, frames::WriteParams8Request,
                  frames::WriteParams8Answer},
        FrameCase{"params_v4", 1, true, 13, params4, frames::WriteParams10Request,
                  frames::WriteParams10Answer}),
    [](const auto& info) { return std::string(info.param.name); });

// What a read of 9 registers from the unit at address 1 makes of each kind of answer.
struct ReadCase {
    const char* name;
    std::string answer; // empty: no answer at all
    // The expected return value: 9 when the nine registers were accepted, 0 on failure.
    int result;
    const char* reason; // nullptr: LastError untouched
};

class ReadReasons : public LinkFixture, public ::testing::WithParamInterface<ReadCase> {};

// LastError is seeded with "earlier" so that a case with a null reason proves the read left it
// alone.
TEST_P(ReadReasons, ResultAndReason) {
    const ReadCase& c = GetParam();
    s.LastError = "earlier";
    // A function 3 request is 8 bytes: address, function, two start bytes, two count bytes and the
    // CRC.
    const int r = run(8, c.answer.empty() ? silent() : reply(c.answer),
                      [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 9); });
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(s.LastError, c.reason ? c.reason : "earlier");
}

// Byte 6 is the low byte of register 1, which turns 01 into 00. The length stays 23, so only the
// CRC check can catch it.
std::string alteredDataByte() {
    Bytes f = FromHex(readAnswer(1, 9));
    f[6] ^= 0x01;
    return ToHex(f);
}

// A two-byte reply counts as no answer. An answer is refused as foreign only when both the address
// and the function differ; either one alone still returns 9 untouched. Three registers give 11
// bytes and an exception gives 5, each against the 23 expected.
INSTANTIATE_TEST_SUITE_P(
    All, ReadReasons,
    ::testing::Values(
        ReadCase{"no_answer", "", 0, reasons::NoAnswer},
        ReadCase{"two_bytes", "01 03", 0, reasons::NoAnswer},
        ReadCase{"altered_byte", alteredDataByte(), 0, reasons::BadCrc},
        ReadCase{"foreign_address_and_function", readAnswer(2, 9, 4), 0, reasons::UnexpectedAnswer},
        ReadCase{"only_address_differs", readAnswer(2, 9), 9, nullptr},
        ReadCase{"only_function_differs", readAnswer(1, 9, 4), 9, nullptr},
        ReadCase{"three_registers", readAnswer(1, 3), 0, reasons::ReadWrongLength11Of23},
        ReadCase{"exception", withCrc("01 83 02"), 0, reasons::ReadWrongLength5Of23},
        // Cut at the expected length, the CRC no longer fits.
        ReadCase{"longer", readAnswer(1, 10), 0, reasons::BadCrc}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike ReadCase, the reason is always compared, so every case must name one.
struct WriteCase {
    const char* name;
    std::string answer;
    int result;
    const char* reason;
};

class WriteReasons : public LinkFixture, public ::testing::WithParamInterface<WriteCase> {};

// A one-register function 16 request is 11 bytes: address, function, start, count, byte count, two
// data bytes and the CRC.
TEST_P(WriteReasons, ResultAndReason) {
    const WriteCase& c = GetParam();
    const std::uint16_t word = zlink::ToWireOrder(1);
    const int r = run(11, c.answer.empty() ? silent() : reply(c.answer),
                      [&] { return zlink::WriteMultipleRegisters(s, s.hComm, 0, &word, 1); });
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(s.LastError, c.reason);
}

// A correct reply would echo address, function, start and count in 8 bytes. The cases break the
// CRC, send a 5-byte exception, or change the echoed count or address.
INSTANTIATE_TEST_SUITE_P(
    All, WriteReasons,
    ::testing::Values(
        WriteCase{"no_answer", "", 0, reasons::NoAnswer},
        WriteCase{"bad_crc", "01 10 00 00 00 01 01 C8", 0, reasons::BadCrc},
        WriteCase{"exception", withCrc("01 90 03"), 0, reasons::WriteWrongLength5},
        WriteCase{"other_count", withCrc("01 10 00 00 00 02"), 0, reasons::UnexpectedAnswer},
        WriteCase{"other_address", withCrc("02 10 00 00 00 01"), 0, reasons::UnexpectedAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

// The write judges the length before the echo: a short foreign answer reports its length.
TEST_F(LinkFixture, WriteLengthIsJudgedBeforeEcho) {
    const std::uint16_t word = zlink::ToWireOrder(1);
    // "07 10 00 00 00" plus the CRC is 7 bytes from a foreign address, yet the reason names the
    // length, not the echo.
    const int r = run(11, reply(withCrc("07 10 00 00 00")),
                      [&] { return zlink::WriteMultipleRegisters(s, s.hComm, 0, &word, 1); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.LastError, reasons::WriteWrongLength7);
}

// An answer that stops for longer than the gap limit is judged on what came before the gap.
TEST_F(LinkFixture, AnswerInterruptedByAGap) {
    const Bytes full = FromHex(readAnswer(1, 9));
    const int r = run(
        8,
        [&](ztest::PtyPeer& p) {
            // The first 10 of the 23 bytes arrive alone; the rest follow after a pause.
            p.send(Bytes(full.begin(), full.begin() + 10));
            // 300 ms is taken to be longer than the gap limit the read applies, so the read stops
            // at 10 bytes.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            p.send(Bytes(full.begin() + 10, full.end()));
        },
        [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 9); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.LastError, reasons::BadCrc);
    // The rest of the late answer is purged by the next transaction, which then succeeds.
    const int again = run(8, reply(readAnswer(1, 9)),
                          [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 9); });
    EXPECT_EQ(again, 9) << s.LastError;
}

// A pause shorter than the gap limit is only a slow line.
TEST_F(LinkFixture, AnswerWithShortPauseIsAccepted) {
    const Bytes full = FromHex(readAnswer(1, 9));
    const int r = run(
        8,
        [&](ztest::PtyPeer& p) {
            p.send(Bytes(full.begin(), full.begin() + 10));
            // 30 ms is taken to be within the gap limit, so the two pieces form one 23-byte
            // answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            p.send(Bytes(full.begin() + 10, full.end()));
        },
        [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 9); });
    EXPECT_EQ(r, 9) << s.LastError;
    // Register 8 holds 0x0100 + 8. It lies in the second piece, which proves the bytes after the
    // pause were kept.
    EXPECT_EQ(zlink::AnswerRegister(s, 8), 0x0108);
}

TEST_F(LinkFixture, OversizedRequestsAreRefusedWithoutTouchingTheLine) {
    std::vector<std::uint16_t> many(200);
    // 126 is one more than the 125 registers a Modbus function 3 read may ask for.
    EXPECT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 126), 0);
    EXPECT_EQ(zlink::WriteMultipleRegisters(s, s.hComm, 0, many.data(), 200), 0);
    // Checked after both calls, so this is the reason the write left.
    EXPECT_EQ(s.LastError, reasons::BadRequestSize);
    // The peer sees no byte within 50 ms, so neither refused request reached the line.
    EXPECT_TRUE(peer.receive(1, 50).empty());
}

} // namespace
