#include "session/strokeprobe.h"

#include <algorithm>
#include <cmath>

#include "device/registers.h"
#include "device/setpoints.h"

namespace zsession {

StrokeProbe::StrokeProbe(int direction, double commandAt, const FastSample& before)
    : m_dir(direction > 0 ? 1 : -1),
      m_solenoid(m_dir > 0 ? zdevice::IoOpenSolenoid : zdevice::IoCloseSolenoid),
      m_other(m_dir > 0 ? zdevice::IoCloseSolenoid : zdevice::IoOpenSolenoid),
      m_startSwitch(m_dir > 0 ? zdevice::IoClosedSwitch : zdevice::IoOpenSwitch),
      m_targetSwitch(m_dir > 0 ? zdevice::IoOpenSwitch : zdevice::IoClosedSwitch),
      m_leaveBit(m_dir > 0 ? zdevice::AbnLeaveClosedSwitchTime : zdevice::AbnLeaveOpenSwitchTime),
      m_reachBit(m_dir > 0 ? zdevice::AbnReachOpenSwitchTime : zdevice::AbnReachClosedSwitchTime),
      m_startedOnSwitch((before.io & m_startSwitch) != 0), m_commandAt(commandAt),
      m_since(commandAt), m_last(before) {}

void StrokeProbe::step(std::vector<MeasuredStep>& out, StrokeStep which, double at, bool partial) {
    MeasuredStep s;
    s.step = which;
    s.seconds = std::max(0.0, at - m_since);
    s.partial = partial;
    if (which == StrokeStep::Leave)
        s.unitExceeded = (m_raised & m_leaveBit) != 0;
    else if (which == StrokeStep::Travel)
        s.unitExceeded = (m_raised & m_reachBit) != 0;
    out.push_back(s);
    m_since = at;
}

void StrokeProbe::unexpected(Surprise why) {
    m_state = MoveState::Unexpected;
    m_surprise = why;
}

std::vector<MeasuredStep> StrokeProbe::feed(const FastSample& s) {
    std::vector<MeasuredStep> out;
    if (m_state == MoveState::Done || m_state == MoveState::Failed ||
        m_state == MoveState::Unexpected)
        return out;
    // Every edge seen now happened after the previous sample (or, for the first sample, after
    // the unit took the command): midway is the best guess, off by half the gap at most.
    const double before = m_firstAfterCommand ? m_commandAt : m_last.at;
    const double edge = (before + s.at) / 2;
    const std::uint16_t was = m_last.io;
    const std::uint16_t io = s.io;
    m_raised |= static_cast<std::uint16_t>(s.abnormal & ~m_last.abnormal);
    const bool first = m_firstAfterCommand;
    m_firstAfterCommand = false;
    m_last = s;

    if (m_watchLocal && (io & zdevice::IoLocalControl)) {
        unexpected(Surprise::LocalMode);
        return out;
    }
    if ((io & m_other) && !(was & m_other)) {
        unexpected(Surprise::OtherSolenoid);
        return out;
    }

    if (m_state == MoveState::Commanded) {
        if (!(io & m_solenoid))
            return out;
        // A unit that is free to move switches the solenoid on as it takes the command; one
        // that waits out its pause does it later, somewhere between the two samples.
        m_since = first ? m_commandAt : edge;
        m_state = m_startedOnSwitch ? MoveState::Leaving : MoveState::Travelling;
    }
    if (m_state == MoveState::Leaving && !(io & m_startSwitch)) {
        step(out, StrokeStep::Leave, edge, false);
        m_state = MoveState::Travelling;
    }
    if (m_state == MoveState::Travelling) {
        if (io & m_targetSwitch) {
            step(out, StrokeStep::Travel, edge, !m_startedOnSwitch);
            m_state = MoveState::HoldingOn;
        } else if (m_startedOnSwitch && (io & m_startSwitch)) {
            unexpected(Surprise::BackOnStart);
            return out;
        }
    }
    if (m_state == MoveState::HoldingOn) {
        if (!(io & m_solenoid)) {
            step(out, StrokeStep::HoldOn, edge, false);
            m_state = MoveState::Done;
        } else if (!(io & m_targetSwitch)) {
            unexpected(Surprise::LeftTarget);
        }
        return out;
    }
    if (!(io & m_solenoid)) {
        // Dropped on the way: the unit's own time-out ends the running step.
        if (m_raised == 0) {
            unexpected(Surprise::SolenoidOff);
            return out;
        }
        step(out, m_state == MoveState::Leaving ? StrokeStep::Leave : StrokeStep::Travel, edge,
             true);
        m_state = MoveState::Failed;
    }
    return out;
}

Verdict JudgeLimit(double seconds, int limit, bool unitExceeded) {
    if (unitExceeded)
        return Verdict::Exceeded;
    if (limit <= 0)
        return Verdict::Off;
    if (seconds > limit)
        return Verdict::Exceeded;
    const double room = limit - seconds;
    return room < TightRoomShare * limit || room < TightRoomSeconds ? Verdict::Tight
                                                                    : Verdict::Fits;
}

Verdict JudgeHoldOn(double seconds, int setSeconds) {
    const double allowed = std::max(0.1 * setSeconds, 0.3);
    return std::fabs(seconds - setSeconds) <= allowed ? Verdict::Fits : Verdict::Differs;
}

int SuggestLimit(double longest, const LimitMargin& margin, int slot) {
    // The margin asked for, and at least the room that JudgeLimit does not call tight: a limit
    // suggested by the test must pass the same test.
    const double wanted = std::max({longest * (1 + margin.fraction) + margin.seconds,
                                    longest + TightRoomSeconds, longest / (1 - TightRoomShare)});
    // A hair below a whole second is that second: the sum of two decimal numbers need not be
    // exact.
    int value = static_cast<int>(std::ceil(wanted - 1e-9));
    if (slot >= 0 && slot < zdevice::RangedSetpointSlots) {
        const zdevice::SetpointRange& r = zdevice::SetpointRanges[slot];
        value = std::clamp(value, static_cast<int>(r.low), static_cast<int>(r.high));
    }
    return value;
}

} // namespace zsession
