#pragma once

#include <optional>
#include <vector>

#include "cli/unitlink.h"
#include "session/probe.h"

// The window's line search as zrt1ctl runs it (scan, and line without addresses): every unit
// address probed in turn on the open port, with a progress line while standard error is a
// terminal.
namespace zcli {

struct SearchHit {
    int address;
    zsession::ProbeResult probe;
};

// Every address that answered the probe, supported firmware or not. None after a port failure,
// whose reason has then been printed.
std::optional<std::vector<SearchHit>> SearchLine(UnitLink& link);

} // namespace zcli
