#pragma once

#include <array>
#include <cstdint>

#include "device/registers.h"
#include "device/setpoints.h"
#include "link/modbussession.h"

// The polling cycle with a unit: the first read that learns the firmware version and fixes the
// sizes, the block read into the register image, the version gate and the failure rule.
namespace zsession {

using RegisterImage = std::array<std::uint16_t, zdevice::RegisterCount>;

// Failed polls in a row that end a connection; fewer pass silently.
constexpr int FailedPollLimit = 3;
// The pause between the end of one poll and the start of the next, in ms.
constexpr int PollPeriodMs = 250;

// The fields of a session that a poll reads and sets, wherever their owner keeps them.
struct PollFields {
    std::int32_t& FailCount;     // failed polls in a row
    std::int32_t& FeatureLevel;  // accepted version; 0: none accepted since connecting
    std::int32_t& PollCount;     // registers read by each poll, fixed by the version read
    std::int32_t& SetpointCount; // parameter registers from register 13
    RegisterImage& Regs;         // the register image, host order
};

enum class PollOutcome {
    Accepted,       // the block is in Regs and its version accepted
    Tolerated,      // no usable answer, but fewer than FailedPollLimit in a row
    GaveUp,         // the FailedPollLimit-th failed poll in a row; reason in LastError
    PortFailed,     // the port failed; reason in LastError
    VersionRefused, // the block was read, but its version is not supported (FeatureLevel 0)
};

struct PollResult {
    PollOutcome outcome = PollOutcome::Tolerated;
    bool firstAccepted = false; // Accepted, and no version had been accepted before
    unsigned version = 0;       // register 8 of an accepted or refused block
    // Tolerated, GaveUp and PortFailed: the kind of the failure, as in LastFailure.
    zlink::LinkFailure failure = zlink::LinkFailure::None;
};

// One poll of the unit at the session's MbAddr on its open port, as the window's timer tick
// does it: while FeatureLevel is 0 a 9-register read first learns the version and sizes the
// poll and takes register 8 into Regs; then PollCount registers from register 0. Apart from
// that version, only a complete block changes Regs.
PollResult Poll(zlink::ModbusSession& session, const PollFields& fields);

// The parameters and the DIP word of an accepted poll.
struct PolledSetpoints {
    // Slots 0 to setpointCount - 1 from registers 13 on; -1 for the slots the unit lacks.
    std::array<std::int32_t, zdevice::SetpointSlotCount> values{};
    std::uint16_t dipWord = 0;
};

// The parameter copy of an accepted poll from the register image, for a unit with
// `setpointCount` parameter slots (at most zdevice::SetpointSlotCount are copied).
PolledSetpoints CopySetpoints(const RegisterImage& regs, int setpointCount);

// A session's poll state held in one place, as the window and zrt1ctl keep it.
struct PollState {
    std::int32_t FailCount = 0;
    std::int32_t FeatureLevel = 0;
    std::int32_t PollCount = 0;
    std::int32_t SetpointCount = 0;
    RegisterImage Regs{};

    PollFields fields() { return {FailCount, FeatureLevel, PollCount, SetpointCount, Regs}; }
};

} // namespace zsession
