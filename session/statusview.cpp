/*
 * Builds a StatusView from one register image: each status bit table's register word with every
 * entry's lit state and availability at the firmware level, then the two valve-state list entries
 * and both counters.
 */
#include "session/statusview.h"

#include "device/valvestates.h"

namespace zsession {

StatusView ViewStatus(const RegisterImage& regs, int featureLevel) {
    StatusView view;
    for (const zdevice::BitTable& table : zdevice::StatusBitTables) {
        GroupView group{&table, regs[static_cast<std::size_t>(table.reg)], {}};
        for (const zdevice::BitIndication& e : table)
            group.indications.push_back({&e, ((group.value >> e.bit) & 1u) != 0,
                                         zdevice::IsAvailable(e.availability, featureLevel)});
        view.groups.push_back(std::move(group));
    }
    view.valveState1Entry = zdevice::ValveState1Entry(regs[zdevice::RegValveStateDetailed]);
    view.valveState2Entry = zdevice::ValveState2Entry(regs[zdevice::RegValveStateShort]);
    view.commandCounter = regs[zdevice::RegCommandCounter];
    view.setpointChangeCounter = regs[zdevice::RegSetpointChangeCounter];
    return view;
}

} // namespace zsession
