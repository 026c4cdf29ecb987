/*
 * Turns the operator's slot texts into register words and sends them to the unit. ReadSetpointText
 * converts and range-checks one text. PlanSetpointWrite walks the slots in ascending order and
 * stops at the first one that fails. WriteSetpoints takes the plan as it is, so the caller checks
 * ok() first.
 */
#include "session/setpointwrite.h"

#include "device/firmware.h"
#include "device/registers.h"
#include "link/modbusrtu.h"
#include "parse/texttoint.h"

namespace zsession {

std::optional<std::int32_t> ReadSetpointText(std::string_view text, int slot) {
    const auto number = zparse::TextToInt(text);
    // A text that does not convert and one that is out of range both give nothing, so the caller
    // cannot tell the two apart.
    if (!number || !zdevice::SetpointInRange(*number, slot))
        return std::nullopt;
    return number;
}

SetpointPlan PlanSetpointWrite(const SetpointInput& input, int setpointCount, int featureLevel) {
    SetpointPlan plan;
    plan.count = setpointCount;
    for (int i = 0; i < setpointCount; ++i) {
        std::int32_t value = 0;
        const auto& text = input.texts[static_cast<std::size_t>(i)];
        if (text) {
            const auto checked = ReadSetpointText(*text, i);
            if (!checked) {
                // Returns at once: count is already set, later slots go unchecked, and words from
                // this slot on stay 0.
                plan.badSlot = i;
                return plan;
            }
            value = *checked;
        } else if (zdevice::HasIntermediateSlot(featureLevel) && i == setpointCount - 1) {
            value = input.intermediateOn ? 1 : 0;
        }
        // Negative or large values wrap: -1 becomes 0xFFFF, and 70000 becomes 4464.
        plan.words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(value & 0xFFFF);
    }
    return plan;
}

LinkStatus WriteSetpoints(zlink::ModbusSession& s, const SetpointPlan& plan) {
    // Zero-filled; only the first plan.count words are set and sent.
    std::array<std::uint16_t, zdevice::SetpointSlotCount> wire{};
    for (int i = 0; i < plan.count; ++i)
        wire[static_cast<std::size_t>(i)] =
            zlink::ToWireOrder(plan.words[static_cast<std::size_t>(i)]);
    const int r = zlink::WriteMultipleRegisters(s, s.hComm, zdevice::RegFirstSetpoint, wire.data(),
                                                static_cast<std::uint16_t>(plan.count));
    return StatusOf(r, plan.count);
}

} // namespace zsession
