/*
 * Probes one address. After a fixed pause it reads the first ProbeRegisterCount registers, keeps
 * them only on a full answer, and reports the link status and failure. A probe is offered only
 * when the unit answered and its version is supported.
 */
#include "session/probe.h"

#include <chrono>
#include <thread>

#include "device/firmware.h"
#include "device/registers.h"
#include "link/modbusrtu.h"

namespace zsession {

unsigned ProbeResult::version() const {
    return regs[zdevice::RegFirmwareVersion];
}

bool ProbeResult::offered() const {
    return status == LinkStatus::Done && zdevice::IsSupportedVersion(version());
}

ProbeResult Probe(zlink::ModbusSession& s, int address) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ProbePauseMs));
    // The session keeps this address after the probe.
    s.MbAddr = static_cast<std::uint8_t>(address);
    ProbeResult out;
    const int r = zlink::ReadHoldingRegisters(s, s.hComm, 0, ProbeRegisterCount);
    out.status = StatusOf(r, ProbeRegisterCount);
    if (out.status != LinkStatus::Done) {
        out.failure = s.LastFailure;
        return out;
    }
    for (int i = 0; i < ProbeRegisterCount; ++i)
        out.regs[static_cast<std::size_t>(i)] = zlink::AnswerRegister(s, i);
    return out;
}

} // namespace zsession
