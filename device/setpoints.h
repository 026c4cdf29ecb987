#pragma once

#include <cstdint>

// The unit's parameter slots: slot i lives in register 13 + i. Units below firmware 4 have
// slots 0 to 7, later ones slots 0 to 9.
namespace zdevice {

struct SetpointSlot {
    int reg;             // holding register of the slot
    const char* caption; // caption text (also repeated by the invalid-value message)
    const char* unit;    // unit of the value, nullptr when it is not a measure
};

constexpr int SetpointSlotCount = 10;

// In screen order, top to bottom. Slot 8 has no caption of its own (always written as 0); slot 9
// is a choice of two, not a typed value.
inline constexpr SetpointSlot SetpointSlots[SetpointSlotCount] = {
    {13, "Время схода с КВЗ (3...255 с, 0 - откл.):", "с"},
    {14, "Время схода с КВО (3-255 c, 0 - откл.):", "с"},
    {15, "Время дохода до КВО (3...255 c):", "с"},
    {16, "Время дохода до КВЗ (3...255 c):", "с"},
    {17, "Время дожима на открытие (0...255 c):", "с"},
    {18, "Время дожима на закрытие (0...255 c):", "с"},
    {19, "Пауза после исполнения команды (3...255 c):", "с"},
    {20, "Антидребезг КВ (50...1000 мс):", "мс"},
    {21, nullptr, nullptr},
    {22, "Индикация промежуточного состояния светодиодами и выходами ОТКРЫТ и ЗАКРЫТ:", nullptr},
};

// Slot 9: whether the OPEN and CLOSED LEDs and outputs light up in the intermediate state.
inline constexpr const char* IntermediateListTexts[2] = {"Не горят, разомкнуты", "Горят, замкнуты"};

// The slot of the pause the unit keeps after a move before it starts the next one.
constexpr int PauseSetpointSlot = 6;

// The slot that carries no value of its own and is always written as 0.
constexpr int ReservedSetpointSlot = 8;
// The slot shown by the drop-down list (0 or 1).
constexpr int IntermediateSetpointSlot = 9;

// Whether the operator types the value of `slot` (slots 0 to 7); the reserved slot and the
// intermediate-state list have no typed value.
constexpr bool SlotHasEdit(int slot) {
    return slot >= 0 && slot < ReservedSetpointSlot;
}

// The values each slot with an edit accepts: low to high, and 0 besides where 0 switches that
// time-out off. Slots 8 and 9 have no range of their own.
struct SetpointRange {
    std::int32_t low;
    std::int32_t high;
    bool zeroSwitchesOff;
};
constexpr int RangedSetpointSlots = 8;
inline constexpr SetpointRange SetpointRanges[RangedSetpointSlots] = {
    {3, 255, true},  {3, 255, true},  {3, 255, false}, {3, 255, false},
    {0, 255, false}, {0, 255, false}, {3, 255, false}, {50, 1000, false},
};

// Whether `value` may be written into slot `slot`. Slots 8 and above have no edit and never
// pass; the writer supplies their values itself.
constexpr bool SetpointInRange(std::int32_t value, int slot) {
    if (slot < 0 || slot >= RangedSetpointSlots)
        return false;
    const SetpointRange& r = SetpointRanges[slot];
    return (r.zeroSwitchesOff && value == 0) || (value >= r.low && value <= r.high);
}

} // namespace zdevice
