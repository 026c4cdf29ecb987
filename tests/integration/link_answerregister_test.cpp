// Register values are taken only from the last accepted read answer: never from a rejected
// answer, a write's echo, or bytes of RxFrame beyond the registers the answer carried.
#include <climits>

#include "tests/integration/linkfixture.h"
#include "tests/support/frames.h"

using ztest::Bytes;
using ztest::FromHex;
using ztest::ToHex;
namespace frames = ztest::frames;

namespace {

std::string withCrc(Bytes f) {
    const std::uint16_t crc = zlink::ModbusCrc16(f.data(), f.size());
    f.push_back(crc & 0xFF);
    f.push_back(crc >> 8);
    return ToHex(f);
}

// An answer of unit 1 carrying `count` registers, register k holding 0xA000 + k.
std::string answerOf(int count) {
    Bytes f = {1, 3, static_cast<std::uint8_t>(2 * count)};
    for (int k = 0; k < count; ++k) {
        f.push_back(0xA0);
        f.push_back(static_cast<std::uint8_t>(k));
    }
    return withCrc(f);
}

// Indexes outside every answer: before the first register, the CRC just after the last one,
// the end of RxFrame and far beyond it.
const int outside[] = {-1, -2, 9, 10, 147, 148, 149, 1000, INT_MAX, INT_MIN};

class AnswerRegisters : public LinkFixture {
  protected:
    int read9(const std::string& answer) {
        return run(8, reply(answer), [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 9); });
    }
};

TEST_F(AnswerRegisters, AcceptedAnswerGivesItsRegistersAndNothingElse) {
    ASSERT_EQ(read9(answerOf(9)), 9) << s.LastError;
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(zlink::AnswerRegister(s, k), 0xA000 + k) << "register " << k;
    for (int k : outside)
        EXPECT_EQ(zlink::AnswerRegister(s, k), 0) << "index " << k;
}

// After a rejected answer nothing is offered, though the bytes stay in RxFrame as received.
TEST_F(AnswerRegisters, RejectedAnswerOffersNoRegister) {
    Bytes altered = FromHex(answerOf(9));
    altered[5] ^= 0x40;
    const std::string rejected[] = {
        answerOf(3),     // CRC-correct but too short
        ToHex(altered),  // CRC wrong
        withCrc({1, 3}), // too short to be an answer
    };
    for (const std::string& answer : rejected) {
        ASSERT_EQ(read9(answerOf(9)), 9) << s.LastError;
        EXPECT_EQ(read9(answer), 0) << answer;
        for (int k = -1; k <= 10; ++k)
            EXPECT_EQ(zlink::AnswerRegister(s, k), 0) << answer << ", register " << k;
    }
}

// A write's echo overwrites the start of RxFrame; it is no read answer.
TEST_F(AnswerRegisters, WriteEchoIsNoReadAnswer) {
    ASSERT_EQ(read9(answerOf(9)), 9) << s.LastError;
    const std::uint16_t word = zlink::ToWireOrder(1);
    ASSERT_EQ(run(11, reply(frames::CommandAnswer),
                  [&] { return zlink::WriteMultipleRegisters(s, s.hComm, 0, &word, 1); }),
              1)
        << s.LastError;
    for (int k = -1; k <= 10; ++k)
        EXPECT_EQ(zlink::AnswerRegister(s, k), 0) << "register " << k;
}

} // namespace
