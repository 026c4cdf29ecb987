// zrt1ctl status: one accepted poll, read as the window shows it.
#include <iostream>

#include "cli/clitexts.h"
#include "cli/exitcodes.h"
#include "cli/format.h"
#include "cli/subcommands.h"
#include "device/registers.h"
#include "device/valvestates.h"

namespace zcli {

int RunStatus(const Target& target, bool json) {
    UnitLink link(target);
    // connect() leaves the polled unit state in link.state; any other result is returned as the
    // exit code.
    if (int r = link.connect(); r != ExitDone)
        return r;
    const auto& st = link.state;
    // ViewStatus takes the feature level so that each indication carries a supported flag; the
    // text output marks those below.
    const zsession::StatusView view = zsession::ViewStatus(st.Regs, st.FeatureLevel);

    if (json) {
        nlohmann::json doc = StatusJson(view);
        doc["address"] = target.address;
        doc["firmware"] = st.FeatureLevel;
        doc["dip"] = DipJson(st.Regs[zdevice::RegDipWord]);
        PrintJson(doc);
        return ExitDone;
    }

    std::cout << texts::UnitHeading(target.address, st.FeatureLevel) << "\n";
    for (const zsession::GroupView& g : view.groups) {
        std::cout << Heading(g.table->heading) << ":\n";
        bool any = false;
        // Captions of unsupported indications, lit or not, joined with commas: two such entries A
        // and B give "A, B".
        std::string lacking;
        for (const zsession::IndicationView& i : g.indications) {
            if (i.lit) {
                any = true;
                // A lit indication the firmware lacks still prints, tagged with the lacking text
                // in parentheses.
                std::cout << "  " << i.entry->caption
                          << (i.supported ? "" : std::string(" (") + texts::Lacking + ")") << "\n";
            }
            if (!i.supported)
                lacking += std::string(lacking.empty() ? "" : ", ") + i.entry->caption;
        }
        // A group with nothing lit gets a placeholder line rather than an empty heading.
        if (!any)
            std::cout << "  " << texts::NothingLit << "\n";
        if (!lacking.empty())
            std::cout << "  " << texts::Lacking << ": " << lacking << "\n";
    }
    // A second valve state entry flagged hidden prints as "-" instead of its caption.
    const auto& s2 = zdevice::ValveState2Entries[view.valveState2Entry];
    std::cout << Heading(zdevice::ValveState1Heading) << ": "
              << zdevice::ValveState1Entries[view.valveState1Entry].caption << "\n"
              << Heading(zdevice::ValveState2Heading) << ": " << (s2.hidden ? "-" : s2.caption)
              << "\n"
              << zdevice::CommandCounterCaption << " " << view.commandCounter << "\n"
              << zdevice::SetpointChangeCounterCaption << " " << view.setpointChangeCounter
              << std::endl;
    return ExitDone;
}

} // namespace zcli
