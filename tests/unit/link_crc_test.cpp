// The CRC of the Modbus RTU line, checked against its check value and against every worked
// frame of the tool's requests and the unit's answers.
#include <gtest/gtest.h>

#include "link/modbusrtu.h"
#include "tests/support/hex.h"

using ztest::FromHex;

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
    const char* frames[] = {
        "01 03 00 00 00 09 85 CC", // first read after connecting
        "01 03 00 00 00 16 C4 04", // poll of 22 registers
        "05 03 00 00 00 09 84 48", // search probes
        "20 03 00 00 00 09 83 7D",
        "01 10 00 00 00 01 02 00 01 67 90", // commands
        "01 10 00 00 00 01 02 00 02 27 91",
        "01 10 00 00 00 01 02 00 04 A7 93",
        "01 10 00 00 00 01 02 00 08 A7 96",
        "01 10 00 00 00 01 02 00 80 A7 F0",
        "01 10 00 00 00 01 01 C9", // command confirmed
        "01 10 00 0D 00 08 10 00 00 00 00 00 0A 00 0A 00 02 00 02 00 05 00 64 20 43",
        "01 10 00 0D 00 08 50 0C",
        "01 10 00 0D 00 0A 14 00 00 00 00 00 0A 00 0A 00 02 00 02 00 05 00 64 00 00 00 01 DD 89",
        "01 10 00 0D 00 0A D1 CD",
    };
    for (const char* hex : frames) {
        SCOPED_TRACE(hex);
        const auto f = FromHex(hex);
        ASSERT_GE(f.size(), 3u);
        const std::uint16_t crc = zlink::ModbusCrc16(f.data(), f.size() - 2);
        EXPECT_EQ(f[f.size() - 2], crc & 0xFF);
        EXPECT_EQ(f[f.size() - 1], crc >> 8);
    }
}
