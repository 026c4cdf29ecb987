#pragma once

#include <cstdint>
#include <vector>

#include "device/indications.h"
#include "session/pollcycle.h"

// The register image read as the window shows it: the bit indicators of each group with
// whether they are lit and whether the firmware has them, the two valve-state lists and the
// counters. Captions come from the unit's tables in device/.
namespace zsession {

struct IndicationView {
    const zdevice::BitIndication* entry;
    bool lit;
    bool supported; // the unit's firmware level has this indication
};

struct GroupView {
    const zdevice::BitTable* table;
    std::uint16_t value;
    std::vector<IndicationView> indications; // in on-screen order
};

struct StatusView {
    std::vector<GroupView> groups; // in the window's order
    int valveState1Entry;          // index into zdevice::ValveState1Entries
    int valveState2Entry;          // index into zdevice::ValveState2Entries; the last is hidden
    std::uint16_t commandCounter;
    std::uint16_t setpointChangeCounter;
};

StatusView ViewStatus(const RegisterImage& regs, int featureLevel);

} // namespace zsession
