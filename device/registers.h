#pragma once

#include <cstdint>

// Holding-register numbers of the ZRT-1 unit, as carried in the Modbus requests themselves
// (register 0 is starting address 0; no 40001-style offset).
namespace zdevice {

constexpr int RegCommand = 0;                // command word, written alone
constexpr int RegIo = 1;                     // discrete inputs and outputs (bit field)
constexpr int RegValveStateDetailed = 2;     // valve state, detailed code (list №1)
constexpr int RegValveStateShort = 3;        // valve state, short code (list №2)
constexpr int RegAbnormal = 4;               // abnormal situations (bit field)
constexpr int RegBlockReasons = 5;           // why commands are blocked (bit field)
constexpr int RegLastCommand = 6;            // source of the last executed command (bit field)
constexpr int RegCommandCounter = 7;         // executed commands, unsigned
constexpr int RegFirmwareVersion = 8;        // firmware version, unsigned
constexpr int RegDipWord = 11;               // DIP-switch word (bit field)
constexpr int RegSetpointChangeCounter = 12; // accepted parameter changes, unsigned
constexpr int RegFirstSetpoint = 13;         // parameter slot 0; slot i is register 13 + i

// Captions of the two counters as the window labels them.
inline constexpr const char* CommandCounterCaption = "Счетчик исполненных команд:";
inline constexpr const char* SetpointChangeCounterCaption = "Счетчик изменений параметров:";

// Size of the full register block (registers 0 to 22); units below firmware 4 have one less.
constexpr int RegisterCount = 23;

// Bits of register 1, discrete inputs and outputs.
constexpr std::uint16_t IoOpenSwitch = 1u << 0;    // open-position limit switch (КВО) on
constexpr std::uint16_t IoClosedSwitch = 1u << 1;  // closed-position limit switch (КВЗ) on
constexpr std::uint16_t IoSupply24V = 1u << 2;     // 24 V coil supply present
constexpr std::uint16_t IoSupply110V = 1u << 3;    // 110 V coil supply present
constexpr std::uint16_t IoOpenSolenoid = 1u << 4;  // opening solenoid energised
constexpr std::uint16_t IoCloseSolenoid = 1u << 5; // closing solenoid energised
constexpr std::uint16_t IoOpenSolenoidBroken = 1u << 7;
constexpr std::uint16_t IoCloseSolenoidBroken = 1u << 8;
constexpr std::uint16_t IoLocalControl = 1u << 15; // external control mode LOCAL (level 3 and up)

// Bits of register 4, abnormal situations.
constexpr std::uint16_t AbnOpenNotDone = 1u << 0;
constexpr std::uint16_t AbnCloseNotDone = 1u << 1;
constexpr std::uint16_t AbnLeaveClosedSwitchTime = 1u << 10;
constexpr std::uint16_t AbnReachOpenSwitchTime = 1u << 11;
constexpr std::uint16_t AbnLeaveOpenSwitchTime = 1u << 12;
constexpr std::uint16_t AbnReachClosedSwitchTime = 1u << 13;

// Bits of register 5, reasons why commands are blocked.
constexpr std::uint16_t BlkNoSupply = 1u << 0;
constexpr std::uint16_t BlkNoSupply24V = 1u << 1;
constexpr std::uint16_t BlkNoSupply110V = 1u << 2;
constexpr std::uint16_t BlkOpening = 1u << 3;
constexpr std::uint16_t BlkSelectedForOpening = 1u << 4;
constexpr std::uint16_t BlkClosing = 1u << 5;
constexpr std::uint16_t BlkSelectedForClosing = 1u << 6;
constexpr std::uint16_t BlkOpenSolenoidBroken = 1u << 7;
constexpr std::uint16_t BlkCloseSolenoidBroken = 1u << 8;
constexpr std::uint16_t BlkHardwareInterlock = 1u << 10;
constexpr std::uint16_t BlkOpen = 1u << 11;
constexpr std::uint16_t BlkClosed = 1u << 12;
constexpr std::uint16_t BlkFailure = 1u << 13;

// Bits of register 6, source of the last command: the remote ones mirror the command word.
constexpr std::uint16_t LastOpenRemote = 1u << 0;
constexpr std::uint16_t LastCloseRemote = 1u << 1;
constexpr std::uint16_t LastStopRemote = 1u << 2;
constexpr std::uint16_t LastResetRemote = 1u << 3;

} // namespace zdevice
