// zrt1ctl status: one accepted poll, read as the window shows it.
#include <iostream>

#include "clitexts.h"
#include "exitcodes.h"
#include "format.h"
#include "registers.h"
#include "subcommands.h"
#include "valvestates.h"

namespace zctl {

int RunStatus(const Target& target, bool json) {
    UnitLink link(target);
    if (int r = link.open(); r != ExitDone)
        return r;
    if (int r = link.firstPoll(); r != ExitDone)
        return r;
    const auto& st = link.state;
    const zsession::StatusView view = zsession::ViewStatus(st.Regs, st.FeatureLevel);

    if (json) {
        nlohmann::json doc = StatusJson(view);
        doc["address"] = target.address;
        doc["firmware"] = st.FeatureLevel;
        doc["dip"] = DipJson(st.Regs[device::RegDipWord]);
        PrintJson(doc);
        return ExitDone;
    }

    std::cout << "Блок " << target.address << ", версия ПО " << st.FeatureLevel << "\n";
    for (const zsession::GroupView& g : view.groups) {
        std::cout << Heading(g.table->heading) << ":\n";
        bool any = false;
        std::string lacking;
        for (const zsession::IndicationView& i : g.indications) {
            if (i.lit) {
                any = true;
                std::cout << "  " << i.entry->caption
                          << (i.supported ? "" : std::string(" (") + texts::Lacking + ")") << "\n";
            }
            if (!i.supported)
                lacking += std::string(lacking.empty() ? "" : ", ") + i.entry->caption;
        }
        if (!any)
            std::cout << "  " << texts::NothingLit << "\n";
        if (!lacking.empty())
            std::cout << "  " << texts::Lacking << ": " << lacking << "\n";
    }
    const auto& s2 = device::ValveState2Entries[view.valveState2Entry];
    std::cout << Heading(device::ValveState1Heading) << ": "
              << device::ValveState1Entries[view.valveState1Entry].caption << "\n"
              << Heading(device::ValveState2Heading) << ": " << (s2.hidden ? "-" : s2.caption)
              << "\n"
              << device::CommandCounterCaption << " " << view.commandCounter << "\n"
              << device::SetpointChangeCounterCaption << " " << view.setpointChangeCounter
              << std::endl;
    return ExitDone;
}

} // namespace zctl
