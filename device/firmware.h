#pragma once

// How the firmware version in register 8 sizes a session with the unit.
namespace zdevice {

// The highest firmware version the tool understands.
constexpr unsigned MaxSupportedVersion = 5;

// Firmware 4 added parameter slot 9 (register 22); older units end at register 21.
constexpr unsigned FirstVersionWithRegister22 = 4;

// Whether a unit of this firmware has parameter slot 9, the intermediate-state list.
constexpr bool HasIntermediateSlot(unsigned version) {
    return version >= FirstVersionWithRegister22;
}

// Registers read from register 0 by each poll.
constexpr int PollCountFor(unsigned version) {
    return HasIntermediateSlot(version) ? 23 : 22;
}

// Parameter registers from register 13 that the unit has.
constexpr int SetpointCountFor(unsigned version) {
    return HasIntermediateSlot(version) ? 10 : 8;
}

// The one acceptance rule for a reported version, shared by the polling cycle and the device
// search: 1 to MaxSupportedVersion.
constexpr bool IsSupportedVersion(unsigned version) {
    return version >= 1 && version <= MaxSupportedVersion;
}

} // namespace zdevice
