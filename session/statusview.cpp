#include "statusview.h"

#include "valvestates.h"

namespace zsession {

StatusView ViewStatus(const RegisterImage& regs, int featureLevel) {
    StatusView view;
    for (const device::BitTable& table : device::StatusBitTables) {
        GroupView group{&table, regs[static_cast<std::size_t>(table.reg)], {}};
        for (const device::BitIndication& e : table)
            group.indications.push_back({&e, ((group.value >> e.bit) & 1u) != 0,
                                         device::IsAvailable(e.availability, featureLevel)});
        view.groups.push_back(std::move(group));
    }
    view.valveState1Entry = device::ValveState1Entry(regs[device::RegValveStateDetailed]);
    view.valveState2Entry = device::ValveState2Entry(regs[device::RegValveStateShort]);
    view.commandCounter = regs[device::RegCommandCounter];
    view.setpointChangeCounter = regs[device::RegSetpointChangeCounter];
    return view;
}

} // namespace zsession
