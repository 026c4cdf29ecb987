/*
 * Compares two register images of a unit and turns each difference into a line of text and a JSON
 * event. Indications are compared lit against lit, through the status views of both images. The
 * two valve-state registers and the two counters are compared as raw register values. On the first
 * poll the valve states and counters are reported whatever their values.
 */
#include "cli/changes.h"

#include "cli/format.h"
#include "device/registers.h"
#include "device/valvestates.h"
#include "session/statusview.h"

namespace zcli {

std::vector<StatusChange> StatusChanges(const zsession::RegisterImage& before,
                                        const zsession::RegisterImage& now, int featureLevel,
                                        bool first) {
    std::vector<StatusChange> out;
    const zsession::StatusView was = zsession::ViewStatus(before, featureLevel);
    const zsession::StatusView is = zsession::ViewStatus(now, featureLevel);
    for (std::size_t g = 0; g < is.groups.size(); ++g) {
        const auto& group = is.groups[g];
        for (std::size_t i = 0; i < group.indications.size(); ++i) {
            const auto& ind = group.indications[i];
            // Group g and indication i are read from both views by the same index, which relies on
            // both views being built at the same feature level.
            if (ind.lit == was.groups[g].indications[i].lit)
                continue;
            out.push_back({Heading(group.table->heading) + ": " + (ind.lit ? "+ " : "- ") +
                               ind.entry->caption,
                           {{"event", "indication"},
                            {"heading", Heading(group.table->heading)},
                            {"caption", ind.entry->caption},
                            {"on", ind.lit}}});
        }
    }
    const std::pair<int, const char*> lists[] = {
        {zdevice::RegValveStateDetailed, zdevice::ValveState1Heading},
        {zdevice::RegValveStateShort, zdevice::ValveState2Heading}};
    // List k + 1 is the number that ValveStateText and ValveStateJson take: 1 for the detailed
    // register, 2 for the short one.
    for (int k = 0; k < 2; ++k) {
        const int reg = lists[k].first;
        if (!first && now[reg] == before[reg])
            continue;
        // Only the caption is taken from the state's JSON into the event; the raw register value
        // goes beside it as "code".
        nlohmann::json state = ValveStateJson(k + 1, now[reg]);
        out.push_back({Heading(lists[k].second) + ": " + ValveStateText(k + 1, now[reg]),
                       {{"event", "valve_state"},
                        {"list", k + 1},
                        {"code", now[reg]},
                        {"caption", state["caption"]}}});
    }
    const std::pair<int, const char*> counters[] = {
        {zdevice::RegCommandCounter, zdevice::CommandCounterCaption},
        {zdevice::RegSetpointChangeCounter, zdevice::SetpointChangeCounterCaption}};
    for (const auto& [reg, caption] : counters) {
        if (!first && now[reg] == before[reg])
            continue;
        out.push_back(
            {std::string(caption) + " " + std::to_string(now[reg]),
             {{"event", "counter"}, {"register", reg}, {"caption", caption}, {"value", now[reg]}}});
    }
    return out;
}

} // namespace zcli
