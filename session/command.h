#pragma once

#include <cstdint>

#include "link/modbussession.h"
#include "session/linkstatus.h"

namespace zsession {

// Writes one command value (device/commands.h) alone into the command word of the unit at the
// session's MbAddr. Nothing is read back: the unit's reaction shows in the following polls.
LinkStatus SendCommand(zlink::ModbusSession& session, std::uint16_t command);

} // namespace zsession
