#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/storedsettings.h"
#include "device/address.h"
#include "link/modbussession.h"

// The rules by which the window's settings store turns a stored text into a value, shared by
// the readers of its two forms: the settings file (Linux) and the registry (Windows).
namespace zcli {

// The three values, in the order the window loads them (a value of another type stops loading
// there), and the window's defaults for them.
using StoredValues = std::array<std::int32_t, 3>;
inline constexpr std::u16string_view StoredKeys[] = {u"CommPort", u"RtuAddr", u"Timeout"};
inline constexpr StoredValues DefaultStoredValues = {0, zdevice::FirstUnitAddress,
                                                     zlink::DefaultCommTimeoutMs};

// A stored text as the store hands it out, or nothing when it stands for something other than
// text: a byte array, a streamed value other than a string, a rectangle, size or point, an
// invalid value. "@@" stands for a literal "@"; any other text starting with '@' is text as it
// stands.
std::optional<std::u16string> StoredText(const std::u16string& stored);

// A stored text as a number: only what stands before a zero character counts; the rest goes
// through the tool's text-to-integer rule, which takes ASCII only. Nothing for a text that does
// not convert (the window keeps its default then).
std::optional<std::int32_t> StoredNumber(const std::u16string& text);

// What the window makes of the three values: the port of the list the index names (none when
// the index is outside the list), the address as the address spinner keeps it, the time-out.
StoredConnection ConnectionFrom(const StoredValues& values);

} // namespace zcli
