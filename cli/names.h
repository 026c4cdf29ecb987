#pragma once

#include <string>
#include <vector>

#include "device/commands.h"
#include "device/setpoints.h"

// The words by which zrt1ctl names parameters and commands on its command line and in its
// parameter files. Captions, ranges and values come from device/.
namespace zcli {

struct ParameterName {
    int slot;
    const char* name;
};

// Slot 8 is reserved (always written as 0) and has no name.
inline constexpr ParameterName ParameterNames[] = {
    {0, "leave-closed"}, {1, "leave-open"}, {2, "reach-open"},
    {3, "reach-closed"}, {4, "hold-open"},  {5, "hold-closed"},
    {6, "pause"},        {7, "debounce"},   {9, "intermediate"},
};

struct CommandName {
    const char* name;
    const zdevice::RemoteCommand* command;
};

inline constexpr CommandName CommandNames[] = {
    {"open", &zdevice::RemoteCommands[0]},
    {"close", &zdevice::RemoteCommands[1]},
    {"stop", &zdevice::RemoteCommands[2]},
    {"reset", &zdevice::RemoteCommands[3]},
};

// The slot named by a parameter name or by its register number (13 to 22, not 21); -1 when
// the text names none.
int SlotByName(const std::string& text);

const char* NameOfSlot(int slot);

// The command of a name; null for any other text.
const zdevice::RemoteCommand* CommandByName(const std::string& name);

// The command names in table order, for the parser's check of what was typed.
std::vector<std::string> CommandNameList();

// The command names, or the parameter names, in table order with `separator` between them, for
// the help texts: "open, close, stop, reset".
std::string JoinedCommandNames(const char* separator);
std::string JoinedParameterNames(const char* separator);

} // namespace zcli
