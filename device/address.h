#pragma once

// The Modbus addresses a ZRT-1 unit can be set to, and so the addresses the tool connects to
// and the search probes.
namespace zdevice {

constexpr int FirstUnitAddress = 1;
constexpr int LastUnitAddress = 32;

constexpr bool IsUnitAddress(long long address) {
    return address >= FirstUnitAddress && address <= LastUnitAddress;
}

} // namespace zdevice
