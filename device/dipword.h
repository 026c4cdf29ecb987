#pragma once

#include <cstdint>

// The DIP-switch word (register 11): the unit's address and two hardware choices.
namespace zdevice {

constexpr std::uint16_t DipAddressMask = 0x001F;
constexpr std::uint16_t DipLimitSwitchNormallyClosed = 0x4000; // bit 14
constexpr std::uint16_t DipCoilVoltage110 = 0x8000;            // bit 15

// Captions of the three DIP fields as the window labels them.
inline constexpr const char* DipHeading = " Состояние DIP переключателей ";
inline constexpr const char* DipAddressCaption = "Modbus-адрес:";
inline constexpr const char* DipCoilVoltageCaption = "Напряжение питания обмоток соленоидов (В):";
inline constexpr const char* DipLimitSwitchCaption = "Тип концевых выключателей:";

// The Modbus address set on the switches, 1 to 32; five zero bits stand for 32.
constexpr int DipAddress(std::uint16_t word) {
    const int bits = word & DipAddressMask;
    return bits == 0 ? 32 : bits;
}

// The DIP address bits that select `address` (1 to 32): 32 is set as all five bits off.
constexpr std::uint16_t DipBitsForAddress(int address) {
    return static_cast<std::uint16_t>(address & DipAddressMask);
}

constexpr const char* LimitSwitchTypeText(std::uint16_t word) {
    return (word & DipLimitSwitchNormallyClosed) ? "Нормально закрытый" : "Нормально открытый";
}

// Supply voltage of the solenoid coils, in volts, as shown.
constexpr const char* CoilVoltageText(std::uint16_t word) {
    return (word & DipCoilVoltage110) ? "110" : "24";
}

} // namespace zdevice
