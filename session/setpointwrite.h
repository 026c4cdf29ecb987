#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/setpoints.h"
#include "link/modbussession.h"
#include "session/linkstatus.h"

// Writing the unit's parameters: every slot in use checked by its range rule, then all of them
// in one function-16 write from register 13.
namespace zsession {

// A typed or given value for `slot`: converted by the text-to-integer rule and checked by the
// slot's range. Nothing when it does not convert or is out of range.
std::optional<std::int32_t> ReadSetpointText(std::string_view text, int slot);

// What the operator gave: the text of each slot that has an edit (nothing for the slots
// without one), and the choice of the intermediate-state list.
struct SetpointInput {
    std::array<std::optional<std::string>, zdevice::SetpointSlotCount> texts;
    bool intermediateOn = false;
};

// The write worked out from the input: the words in host order for slots 0 to count - 1, or
// the lowest slot whose text failed (nothing is to be written then).
struct SetpointPlan {
    int badSlot = -1;
    int count = 0;
    std::array<std::uint16_t, zdevice::SetpointSlotCount> words{};

    bool ok() const { return badSlot < 0; }
};

// Slots 0 to setpointCount - 1 in ascending order: a slot with a text must pass its rule; the
// last slot in use at featureLevel 4 and above is the list (1 when on, else 0); any other slot
// without a text (the reserved one) is written as 0. The register word is the value's low 16
// bits.
SetpointPlan PlanSetpointWrite(const SetpointInput& input, int setpointCount, int featureLevel);

// The one write of a complete plan to the unit at the session's MbAddr.
LinkStatus WriteSetpoints(zlink::ModbusSession& session, const SetpointPlan& plan);

} // namespace zsession
