#pragma once

#include <cstddef>
#include <cstdint>

namespace zsim {

// CRC-16/MODBUS of an RTU frame (reflected 0xA001, start 0xFFFF); the low byte goes first on
// the line.
inline std::uint16_t Crc16(const std::uint8_t* data, std::size_t size) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

// Whether the last two bytes of `frame` are the CRC of the bytes before them.
inline bool CrcMatches(const std::uint8_t* frame, std::size_t size) {
    if (size < 3)
        return false;
    const std::uint16_t crc = Crc16(frame, size - 2);
    return frame[size - 2] == (crc & 0xFF) && frame[size - 1] == (crc >> 8);
}

} // namespace zsim
