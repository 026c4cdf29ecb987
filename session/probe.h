#pragma once

#include <array>
#include <cstdint>

#include "device/address.h"
#include "link/modbussession.h"
#include "session/linkstatus.h"

// The probe of a line search: one short read of registers 0 to 8 at one address.
namespace zsession {

// The search probes every unit address, zdevice::FirstUnitAddress to LastUnitAddress.
// Registers read by a probe: up to the firmware version.
constexpr int ProbeRegisterCount = 9;
// The pause before each probe, in ms, so that a unit sees the line quiet between requests.
constexpr int ProbePauseMs = 3;

struct ProbeResult {
    LinkStatus status = LinkStatus::NoAnswer;
    std::array<std::uint16_t, ProbeRegisterCount> regs{}; // host order; valid when Done
    // Unless Done: the kind of the failure, as in LastFailure.
    zlink::LinkFailure failure = zlink::LinkFailure::None;

    unsigned version() const;
    // A unit the search offers: it answered, with a version the polling cycle accepts.
    bool offered() const;
};

// Pauses ProbePauseMs, sets the session's MbAddr to `address` and reads registers 0 to 8 on
// its open port. The register image of a connection is not touched.
ProbeResult Probe(zlink::ModbusSession& session, int address);

} // namespace zsession
