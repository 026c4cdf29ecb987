#pragma once

#include <cstdint>

// Values written alone into the command word (register 0); each sets exactly one bit.
namespace zdevice {

constexpr std::uint16_t CmdOpen = 0x01;
constexpr std::uint16_t CmdClose = 0x02;
constexpr std::uint16_t CmdStop = 0x04;
constexpr std::uint16_t CmdResetProtections = 0x08;
constexpr std::uint16_t CmdLubricate = 0x80; // exists in the command word, never offered

// The commands offered to the operator, with their action captions, in the window's order.
struct RemoteCommand {
    std::uint16_t value;
    const char* caption;
};
inline constexpr RemoteCommand RemoteCommands[] = {
    {CmdOpen, "Открыть"},
    {CmdClose, "Закрыть"},
    {CmdStop, "Остановить"},
    {CmdResetProtections, "Сброс защит"},
};

} // namespace zdevice
