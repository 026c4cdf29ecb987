#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "session/pollcycle.h"

// What changed between two accepted polls of a unit, as watch and line report it: an indication
// switched on or off, a valve state, a counter. Each change comes as the line of text and the
// JSON event that tell it.
namespace zcli {

struct StatusChange {
    std::string text;
    nlohmann::json event; // "event": indication | valve_state | counter, and its fields
};

// The changes from `before` to `now` for a unit of `featureLevel`. With `first` (the first
// accepted poll, `before` all 0) the valve states and counters are told as they stand, and the
// lit indications as switched on.
std::vector<StatusChange> StatusChanges(const zsession::RegisterImage& before,
                                        const zsession::RegisterImage& now, int featureLevel,
                                        bool first);

} // namespace zcli
