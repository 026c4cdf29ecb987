/*
 * Runs one poll of a unit. While no version has been accepted, a 9-register read first fixes the
 * poll and setpoint counts from the version register. Then the full block is read; only a complete
 * block is copied into Regs, and its version decides whether it is accepted or refused. Each
 * failure raises FailCount in the caller's fields, and reaching FailedPollLimit turns a tolerated
 * failure into giving up. CopySetpoints takes the parameter slots from an accepted image.
 */
#include "session/pollcycle.h"

#include <algorithm>

#include "device/firmware.h"
#include "link/modbusrtu.h"

namespace zsession {
namespace {

PollResult failed(const zlink::ModbusSession& s, const PollFields& f) {
    // f is const but its members are references, so the caller's counter is raised: the third
    // failure in a row gives GaveUp.
    ++f.FailCount;
    return {f.FailCount >= FailedPollLimit ? PollOutcome::GaveUp : PollOutcome::Tolerated, false, 0,
            s.LastFailure};
}

PollResult portFailed(const zlink::ModbusSession& s) {
    return {PollOutcome::PortFailed, false, 0, s.LastFailure};
}

} // namespace

PollResult Poll(zlink::ModbusSession& s, const PollFields& f) {
    if (f.FeatureLevel == 0) {
        const int r = zlink::ReadHoldingRegisters(s, s.hComm, 0, 9);
        if (r < 0)
            return portFailed(s);
        if (r != 9)
            return failed(s, f);
        f.Regs[zdevice::RegFirmwareVersion] = zlink::AnswerRegister(s, zdevice::RegFirmwareVersion);
        f.PollCount = zdevice::PollCountFor(f.Regs[zdevice::RegFirmwareVersion]);
        f.SetpointCount = zdevice::SetpointCountFor(f.Regs[zdevice::RegFirmwareVersion]);
    }

    const int r =
        zlink::ReadHoldingRegisters(s, s.hComm, 0, static_cast<std::uint16_t>(f.PollCount));
    if (r < 0)
        return portFailed(s);
    if (r != f.PollCount)
        return failed(s, f);

    // Only a complete block ends the run of failures, a refused version included.
    f.FailCount = 0;
    for (int i = 0; i < f.PollCount; ++i)
        f.Regs[static_cast<std::size_t>(i)] = zlink::AnswerRegister(s, i);

    const unsigned version = f.Regs[zdevice::RegFirmwareVersion];
    if (!zdevice::IsSupportedVersion(version)) {
        // Version 0 would otherwise read as "no version accepted yet" forever; it is refused
        // like a version that is too new.
        f.FeatureLevel = 0;
        return {PollOutcome::VersionRefused, false, version};
    }
    // FeatureLevel is still 0 if no version was accepted since connecting or since the last
    // refusal.
    const bool first = f.FeatureLevel == 0;
    f.FeatureLevel = static_cast<std::int32_t>(version);
    return {PollOutcome::Accepted, first, version};
}

PolledSetpoints CopySetpoints(const RegisterImage& regs, int setpointCount) {
    PolledSetpoints out;
    out.values.fill(-1);
    // A negative count copies nothing; a count above the slot count fills only the slots there
    // are.
    const int count = std::clamp(setpointCount, 0, zdevice::SetpointSlotCount);
    for (int i = 0; i < count; ++i)
        out.values[static_cast<std::size_t>(i)] =
            regs[static_cast<std::size_t>(zdevice::RegFirstSetpoint + i)];
    out.dipWord = regs[zdevice::RegDipWord];
    return out;
}

} // namespace zsession
