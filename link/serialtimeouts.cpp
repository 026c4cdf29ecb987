#include "link/serialport.h"

// The bounds of a port, the same on every system: each back end applies them its own way.
namespace zlink {

TimeoutPlan TimeoutsFor(std::int32_t commTimeout) {
    TimeoutPlan plan;
    if (commTimeout < 0)
        return plan;
    plan.valid = true;
    plan.timeouts.readInterval = commTimeout;
    plan.timeouts.readPerByte = 1;
    plan.timeouts.readConstant = static_cast<std::int64_t>(commTimeout) + 10;
    plan.timeouts.writePerByte = 1;
    plan.timeouts.writeConstant = 5000;
    return plan;
}

} // namespace zlink
