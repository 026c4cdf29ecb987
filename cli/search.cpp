/*
 * Probes each unit address, first to last, through the link's session and keeps every address
 * whose probe finished. A port failure ends the scan with no result once the session's last error
 * is printed.
 */
#include "cli/search.h"

#include <iostream>
#include <unistd.h>

#include "cli/clitexts.h"
#include "device/address.h"
#include "session/sessiontexts.h"

namespace zcli {

std::optional<std::vector<SearchHit>> SearchLine(UnitLink& link) {
    // Progress is drawn only on a terminal, so redirected error output gets no carriage returns.
    const bool progress = isatty(STDERR_FILENO) == 1;
    std::vector<SearchHit> found;
    for (int address = zdevice::FirstUnitAddress; address <= zdevice::LastUnitAddress; ++address) {
        if (progress)
            std::cerr << "\r" << texts::SearchProgress << address << " / "
                      << zdevice::LastUnitAddress << std::flush;
        const zsession::ProbeResult probe = zsession::Probe(link.session, address);
        if (probe.status == zsession::LinkStatus::PortFailed) {
            if (progress)
                std::cerr << "\r\033[K";
            std::cerr << link.session.LastError << zsession::texts::SearchEndedSuffix << "\n";
            return std::nullopt;
        }
        if (probe.status == zsession::LinkStatus::Done)
            found.push_back({address, probe});
    }
    if (progress)
        std::cerr << "\r\033[K" << std::flush;
    return found;
}

} // namespace zcli
