#pragma once

// The worked frames of the line, typed out byte for byte, each with its CRC (low byte first).
// They are literals on purpose and must stay so: the simulator shares the unit's tables with the
// tool, so only frames written out here pin what goes on the wire. The form is the one of
// ztest::ToHex and of the simulator's log.
namespace ztest::frames {

// Function 3, reads from register 0.
// Unit 1, registers 0 to 8: the first read after connecting, and the search probe of address 1.
inline constexpr const char* ReadVersionRequest = "01 03 00 00 00 09 85 CC";
// Unit 1, registers 0 to 21: the poll of firmware 1 to 3.
inline constexpr const char* Poll22Request = "01 03 00 00 00 16 C4 04";
// Unit 1, registers 0 to 22: the poll of firmware 4 and 5.
inline constexpr const char* Poll23Request = "01 03 00 00 00 17 05 C4";
// The search probe of address 5 (registers 0 to 8).
inline constexpr const char* Probe5Request = "05 03 00 00 00 09 84 48";
// The search probe of address 32, the last one.
inline constexpr const char* Probe32Request = "20 03 00 00 00 09 83 7D";
// Unit 1 refuses a read: exception 2, illegal data address.
inline constexpr const char* ReadExceptionAnswer = "01 83 02 C0 F1";

// Function 16, the command word in register 0.
// Unit 1, command "open" (bit 0).
inline constexpr const char* OpenCommandRequest = "01 10 00 00 00 01 02 00 01 67 90";
// Unit 1, command "close" (bit 1).
inline constexpr const char* CloseCommandRequest = "01 10 00 00 00 01 02 00 02 27 91";
// Unit 1, command "stop" (bit 2).
inline constexpr const char* StopCommandRequest = "01 10 00 00 00 01 02 00 04 A7 93";
// Unit 1, command "reset the protections" (bit 3).
inline constexpr const char* ResetCommandRequest = "01 10 00 00 00 01 02 00 08 A7 96";
// Unit 1, command "lubricate" (bit 7).
inline constexpr const char* LubricateCommandRequest = "01 10 00 00 00 01 02 00 80 A7 F0";
// Unit 1 confirms a command: one register written from register 0.
inline constexpr const char* CommandAnswer = "01 10 00 00 00 01 01 C9";

// Function 16, the parameters from register 13 on, holding 0, 0, 10, 10, 2, 2, 5, 100 (and for
// ten registers 0 in register 21 and 1 in register 22).
// Unit 1, the eight parameters of firmware 3 (registers 13 to 20).
inline constexpr const char* WriteParams8Request =
    "01 10 00 0D 00 08 10 00 00 00 00 00 0A 00 0A 00 02 00 02 00 05 00 64 20 43";
// Unit 1 confirms the eight parameters.
inline constexpr const char* WriteParams8Answer = "01 10 00 0D 00 08 50 0C";
// Unit 1, the ten registers of firmware 4 and 5 (registers 13 to 22).
inline constexpr const char* WriteParams10Request =
    "01 10 00 0D 00 0A 14 00 00 00 00 00 0A 00 0A 00 02 00 02 00 05 00 64 00 00 00 01 DD 89";
// Unit 1 confirms the ten registers.
inline constexpr const char* WriteParams10Answer = "01 10 00 0D 00 0A D1 CD";

} // namespace ztest::frames
