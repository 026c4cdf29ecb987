// The CRC of the Modbus RTU line, checked against its check value and against every worked
// frame of the tool's requests and the unit's answers.
#include <gtest/gtest.h>

#include "link/modbusrtu.h"
#include "tests/support/frames.h"
#include "tests/support/hex.h"

using ztest::FromHex;
namespace frames = ztest::frames;

TEST(ModbusCrc16, CheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(zlink::ModbusCrc16(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
              0x4B37);
}

TEST(ModbusCrc16, EmptyInputIsTheStartValue) {
    EXPECT_EQ(zlink::ModbusCrc16(nullptr, 0), 0xFFFF);
}

// Each frame ends in the CRC of the bytes before it, low byte first.
TEST(ModbusCrc16, WorkedFramesCarryTheirCrc) {
    const char* const worked[] = {
        frames::ReadVersionRequest,   frames::Poll22Request,       frames::Probe5Request,
        frames::Probe32Request,       frames::OpenCommandRequest,  frames::CloseCommandRequest,
        frames::StopCommandRequest,   frames::ResetCommandRequest, frames::LubricateCommandRequest,
        frames::CommandAnswer,        frames::WriteParams8Request, frames::WriteParams8Answer,
        frames::WriteParams10Request, frames::WriteParams10Answer,
    };
    for (const char* hex : worked) {
        SCOPED_TRACE(hex);
        const auto f = FromHex(hex);
        ASSERT_GE(f.size(), 3u);
        const std::uint16_t crc = zlink::ModbusCrc16(f.data(), f.size() - 2);
        EXPECT_EQ(f[f.size() - 2], crc & 0xFF);
        EXPECT_EQ(f[f.size() - 1], crc >> 8);
    }
}
