// Our master against libmodbus's RTU server, an independent implementation of the slave side,
// on a pseudo-terminal.
#include "tests/integration/libmodbusserver.h"
#include "tests/integration/linkfixture.h"
#include "tests/support/linkreasons.h"

namespace {

class LibmodbusServer : public LinkFixture {
  protected:
    void startServer(int registers) {
        ASSERT_TRUE(server.open(peer.masterFd(), registers));
        server.serve();
    }
    void TearDown() override {
        server.stop();
        LinkFixture::TearDown();
    }

    ztest::LibmodbusRtuServer server;
};

TEST_F(LibmodbusServer, WrittenValuesReadBack) {
    startServer(23);
    for (int i = 0; i < 23; ++i)
        server.registers()[i] = static_cast<std::uint16_t>(0x1100 + i);
    const std::uint16_t values[] = {0, 3, 10, 255, 2, 2, 5, 1000, 0, 1};
    std::uint16_t wire[10];
    for (int i = 0; i < 10; ++i)
        wire[i] = zlink::ToWireOrder(values[i]);
    ASSERT_EQ(zlink::WriteMultipleRegisters(s, s.hComm, 13, wire, 10), 10) << s.LastError;
    ASSERT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 23), 23) << s.LastError;
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(zlink::AnswerRegister(s, k), 0x1100 + k) << "register " << k;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(zlink::AnswerRegister(s, 13 + i), values[i]) << "register " << 13 + i;
        EXPECT_EQ(server.registers()[13 + i], values[i]);
    }
    const std::uint16_t open = zlink::ToWireOrder(1);
    EXPECT_EQ(zlink::WriteMultipleRegisters(s, s.hComm, 0, &open, 1), 1) << s.LastError;
    EXPECT_EQ(server.registers()[0], 1);
}

TEST_F(LibmodbusServer, ExceptionAnswersGiveTheWrongLengthTexts) {
    startServer(10); // registers 0 to 9 only
    EXPECT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 23), 0);
    EXPECT_EQ(s.LastError, ztest::linkreasons::ReadWrongLength5Of51);
    const std::uint16_t words[8] = {};
    EXPECT_EQ(zlink::WriteMultipleRegisters(s, s.hComm, 13, words, 8), 0);
    EXPECT_EQ(s.LastError, ztest::linkreasons::WriteWrongLength5);
}

TEST_F(LibmodbusServer, OtherAddressesGetNoAnswer) {
    startServer(23);
    s.MbAddr = 2;
    EXPECT_EQ(zlink::ReadHoldingRegisters(s, s.hComm, 0, 9), 0);
    EXPECT_EQ(s.LastError, ztest::linkreasons::NoAnswer);
}

} // namespace
