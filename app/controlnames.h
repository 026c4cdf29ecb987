#pragma once

#include <cstddef>
#include <iterator>

#include "device/indications.h"
#include "device/setpoints.h"
#include "device/valvestates.h"

// The object names the form (app/tform1.ui) gives the controls that show the unit's tables.
// The tables in device/ describe the unit; these name the window's controls for them, row for
// row in the same order, so the window can gather its controls in table order.
namespace zapp {

// An indicator and its caption label.
struct IndicatorNames {
    const char* shape;
    const char* label;
};

// Row i names the controls of zdevice::IoIndications[i].
inline constexpr IndicatorNames IoIndicatorNames[] = {
    {"Shape1", "Label12"},  {"Shape3", "Label14"},  {"Shape4", "Label15"},  {"Shape5", "Label16"},
    {"Shape6", "Label17"},  {"Shape7", "Label18"},  {"Shape41", "Label62"}, {"Shape2", "Label63"},
    {"Shape42", "Label64"}, {"Shape43", "Label65"}, {"Shape44", "Label66"}, {"Shape45", "Label67"},
    {"Shape46", "Label68"}, {"Shape47", "Label69"}, {"Shape48", "Label70"}, {"Shape80", "Label95"},
};

// Row i names the controls of zdevice::AbnormalIndications[i].
inline constexpr IndicatorNames AbnormalIndicatorNames[] = {
    {"Shape8", "Label20"},  {"Shape9", "Label21"},  {"Shape10", "Label22"}, {"Shape11", "Label23"},
    {"Shape12", "Label24"}, {"Shape13", "Label25"}, {"Shape14", "Label26"}, {"Shape15", "Label27"},
    {"Shape16", "Label28"}, {"Shape17", "Label29"}, {"Shape18", "Label30"}, {"Shape19", "Label31"},
    {"Shape20", "Label32"}, {"Shape21", "Label33"},
};

// Row i names the controls of zdevice::BlockReasonIndications[i]. Rows 5 and 6 have their
// labels the other way round.
inline constexpr IndicatorNames BlockReasonIndicatorNames[] = {
    {"Shape22", "Label39"}, {"Shape23", "Label40"}, {"Shape24", "Label41"}, {"Shape25", "Label42"},
    {"Shape26", "Label43"}, {"Shape27", "Label45"}, {"Shape28", "Label44"}, {"Shape29", "Label46"},
    {"Shape30", "Label47"}, {"Shape31", "Label71"}, {"Shape49", "Label72"}, {"Shape77", "Label92"},
    {"Shape78", "Label93"}, {"Shape79", "Label94"},
};

// Row i names the controls of zdevice::LastCommandIndications[i].
inline constexpr IndicatorNames LastCommandIndicatorNames[] = {
    {"Shape34", "Label50"},  {"Shape35", "Label51"}, {"Shape36", "Label52"}, {"Shape37", "Label53"},
    {"Shape38", "Label54"},  {"Shape39", "Label55"}, {"Shape40", "Label56"}, {"Shape51", "Label73"},
    {"Shape52", "Label59"},  {"Shape81", "Label96"}, {"Shape83", "Label98"}, {"Shape84", "Label99"},
    {"Shape85", "Label100"},
};

// Row i names the controls of zdevice::ValveState1Entries[i]; the last is the hidden entry.
inline constexpr IndicatorNames ValveState1Names[] = {
    {"Shape32", "Label11"}, {"Shape33", "Label19"}, {"Shape53", "Label34"}, {"Shape54", "Label35"},
    {"Shape55", "Label36"}, {"Shape56", "Label37"}, {"Shape57", "Label38"}, {"Shape58", "Label48"},
    {"Shape59", "Label49"}, {"Shape60", "Label57"}, {"Shape61", "Label74"}, {"Shape62", "Label75"},
    {"Shape63", "Label76"}, {"Shape64", "Label77"}, {"Shape65", "Label78"}, {"Shape66", "Label79"},
    {"Shape67", "Label80"}, {"Shape75", "Label87"},
};

// Row i names the controls of zdevice::ValveState2Entries[i]; the last is the hidden entry.
inline constexpr IndicatorNames ValveState2Names[] = {
    {"Shape68", "Label58"}, {"Shape69", "Label81"}, {"Shape70", "Label82"}, {"Shape71", "Label83"},
    {"Shape72", "Label84"}, {"Shape73", "Label85"}, {"Shape74", "Label86"}, {"Shape76", "Label88"},
};

// The names of one group of bit indicators, and the rows of the unit's table they name.
struct IndicatorNameTable {
    const zdevice::BitIndication* of;
    const IndicatorNames* rows;
    std::size_t size;

    constexpr const IndicatorNames* begin() const { return rows; }
    constexpr const IndicatorNames* end() const { return rows + size; }
    constexpr const IndicatorNames& operator[](std::size_t i) const { return rows[i]; }
};

// Entry t names the rows of zdevice::StatusBitTables[t].
inline constexpr IndicatorNameTable StatusBitNames[] = {
    {zdevice::IoIndications, IoIndicatorNames, std::size(IoIndicatorNames)},
    {zdevice::AbnormalIndications, AbnormalIndicatorNames, std::size(AbnormalIndicatorNames)},
    {zdevice::BlockReasonIndications, BlockReasonIndicatorNames,
     std::size(BlockReasonIndicatorNames)},
    {zdevice::LastCommandIndications, LastCommandIndicatorNames,
     std::size(LastCommandIndicatorNames)},
};

// A parameter slot's edit and its caption label; none for a slot without an edit.
struct SetpointControlNames {
    const char* edit;
    const char* label;
};

// Row i names the controls of zdevice::SetpointSlots[i]. Slot 8 has no control at all; slot 9
// is shown by the drop-down list named below.
inline constexpr SetpointControlNames SetpointNames[zdevice::SetpointSlotCount] = {
    {"EditOpenKVZ", "Label3"}, {"EditCloseKVO", "Label4"},  {"EditOpen", "Label5"},
    {"EditClose", "Label6"},   {"EditOpenEnd", "Label7"},   {"EditCloseEnd", "Label8"},
    {"EditStop", "Label9"},    {"EditDebounce", "Label10"}, {nullptr, nullptr},
    {nullptr, nullptr},
};

// Slot 9, the intermediate-state list, and its caption.
inline constexpr const char* IntermediateListName = "ComboBoxIndMedUdef";
inline constexpr const char* IntermediateLabelName = "Label101";

namespace controlnames_check {

// Whether each group of names stands beside the unit's table of the same place and has as many
// rows.
constexpr bool BitGroupsMatch() {
    if (std::size(StatusBitNames) != std::size(zdevice::StatusBitTables))
        return false;
    for (std::size_t t = 0; t < std::size(StatusBitNames); ++t)
        if (StatusBitNames[t].of != zdevice::StatusBitTables[t].entries ||
            StatusBitNames[t].size != zdevice::StatusBitTables[t].size)
            return false;
    return true;
}

// Whether exactly the slots with a typed value have an edit and a caption named.
constexpr bool SetpointNamesMatch() {
    for (int i = 0; i < zdevice::SetpointSlotCount; ++i) {
        const bool named = SetpointNames[i].edit != nullptr && SetpointNames[i].label != nullptr;
        const bool unnamed = SetpointNames[i].edit == nullptr && SetpointNames[i].label == nullptr;
        if (zdevice::SlotHasEdit(i) ? !named : !unnamed)
            return false;
    }
    return true;
}

} // namespace controlnames_check

static_assert(std::size(IoIndicatorNames) == std::size(zdevice::IoIndications));
static_assert(std::size(AbnormalIndicatorNames) == std::size(zdevice::AbnormalIndications));
static_assert(std::size(BlockReasonIndicatorNames) == std::size(zdevice::BlockReasonIndications));
static_assert(std::size(LastCommandIndicatorNames) == std::size(zdevice::LastCommandIndications));
static_assert(std::size(ValveState1Names) == std::size(zdevice::ValveState1Entries));
static_assert(std::size(ValveState2Names) == std::size(zdevice::ValveState2Entries));
static_assert(controlnames_check::BitGroupsMatch(),
              "one group of names for each of the unit's bit tables, row for row");
static_assert(controlnames_check::SetpointNamesMatch(),
              "an edit and a caption named for exactly the slots with a typed value");

} // namespace zapp
