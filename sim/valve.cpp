/*
 * Models the valve as a phase machine on the unit's clock. A move goes from Leaving its start
 * switch, through Travelling, to HoldOn at the target, then to Rest. Waiting, Interrupted and
 * Stopped cover the pauses between moves. advance handles each due event in time order and moves
 * the position at one stroke unit per second. After each event, render rewrites the IO,
 * block-reason and state registers, and notify tells the observer. command first advances to its
 * own time, then checks blocking and changes phase. Limits are read from the parameter registers
 * each time they are checked.
 */
#include "sim/valve.h"

#include <algorithm>
#include <limits>

#include "device/commands.h"
#include "device/indications.h"
#include "device/valvestates.h"

namespace zsim {
namespace {

constexpr double Never = std::numeric_limits<double>::infinity();

// Parameter slots that time a move.
constexpr int SlotLeaveClosedSwitch = 0;
constexpr int SlotLeaveOpenSwitch = 1;
constexpr int SlotReachOpenSwitch = 2;
constexpr int SlotReachClosedSwitch = 3;
constexpr int SlotHoldOnOpen = 4;
constexpr int SlotHoldOnClose = 5;
constexpr int SlotPause = 6;

} // namespace

using namespace zdevice;

// Parameter values are seconds of unit time; the slot value is used as it stands.
double Valve::param(int slot) const {
    return m_regs[RegFirstSetpoint + slot];
}

// Only these three phases drive a solenoid and change the position. The waiting and pause phases
// hold still.
bool Valve::moving() const {
    return m_phase == Phase::Leaving || m_phase == Phase::Travelling || m_phase == Phase::HoldOn;
}

void Valve::syncFromRegisters() {
    m_openSwitch = (m_regs[RegIo] & IoOpenSwitch) != 0;
    m_closedSwitch = (m_regs[RegIo] & IoClosedSwitch) != 0;
    // When both switch bits are set, the valve is placed at 0, because the closed switch is tested
    // first.
    m_position = m_closedSwitch ? 0 : m_openSwitch ? m_stroke : m_stroke / 2;
    m_phase = Phase::Rest;
}

// Where the running step of a move reaches its limit switch edge.
double Valve::stepEnd() const {
    // Position moves one unit per second, so the distance left equals the time left. With a stroke
    // of 10 the zone is 1: opening from 0, Leaving ends 1 s later, and Travelling then runs to 9,
    // taking 8 s more.
    const double zone = switchZone();
    double left = 0;
    // A stuck valve never finishes its travel, so only the reach time-out can end it.
    if (m_phase == Phase::Travelling && m_stuck)
        return Never;
    if (m_phase == Phase::Leaving)
        left = m_dir > 0 ? zone - m_position : m_position - (m_stroke - zone);
    else
        left = m_dir > 0 ? (m_stroke - zone) - m_position : m_position - zone;
    // The clamp at 0 makes a valve already past the edge end its step at the current time rather
    // than in the past.
    return m_time + std::max(0.0, left);
}

// When the running step of a move runs out of its time; a limit of 0 switches the check off.
double Valve::stepLimit() const {
    // Opening uses the leave-closed and reach-open limits; closing uses the leave-open and
    // reach-closed ones.
    int slot = 0;
    if (m_phase == Phase::Leaving)
        slot = m_dir > 0 ? SlotLeaveClosedSwitch : SlotLeaveOpenSwitch;
    else
        slot = m_dir > 0 ? SlotReachOpenSwitch : SlotReachClosedSwitch;
    const double limit = param(slot);
    // With a limit of 30 and a phase that started at 5, the step fails at 35 unless its end comes
    // first.
    return limit > 0 ? m_phaseStart + limit : Never;
}

double Valve::nextEvent() const {
    switch (m_phase) {
    case Phase::Rest:
        return Never;
    case Phase::Waiting:
    case Phase::Interrupted:
    case Phase::Stopped:
        return m_pauseUntil;
    case Phase::Leaving:
    case Phase::Travelling:
        return std::min(stepEnd(), stepLimit());
    case Phase::HoldOn:
        // The solenoid stays on for the hold parameter after the switch is reached. A hold of 0
        // ends the move at the same moment.
        return m_phaseStart + param(m_dir > 0 ? SlotHoldOnOpen : SlotHoldOnClose);
    }
    return Never;
}

// Each pass handles one event: the position is carried to the event or to `now`, whichever is
// earlier. An event due exactly at `now` is still handled, and the loop stops only when the next
// event is later.
void Valve::advance(double now) {
    for (;;) {
        const double next = nextEvent();
        const double until = std::min(next, now);
        if (moving())
            m_position = std::clamp(m_position + m_dir * (until - m_time), 0.0, m_stroke);
        // The max keeps the model clock from going back when an earlier `now` is passed.
        m_time = std::max(m_time, until);
        if (next > now)
            break;
        switch (m_phase) {
        case Phase::Rest:
            break;
        case Phase::Waiting:
        case Phase::Interrupted:
            startMove(m_pendingDir, next);
            break;
        case Phase::Stopped:
            enterPhase(Phase::Rest, next);
            break;
        case Phase::Leaving:
            // When the limit and the switch edge fall at the same moment the switch wins, because
            // the limit must be strictly earlier to fail.
            if (stepLimit() < stepEnd()) {
                fail(m_dir > 0 ? (AbnLeaveClosedSwitchTime | AbnOpenNotDone)
                               : (AbnLeaveOpenSwitchTime | AbnCloseNotDone),
                     next);
            } else {
                (m_dir > 0 ? m_closedSwitch : m_openSwitch) = false;
                m_position = m_dir > 0 ? switchZone() : m_stroke - switchZone();
                enterPhase(Phase::Travelling, next);
            }
            break;
        case Phase::Travelling:
            if (stepLimit() < stepEnd()) {
                fail(m_dir > 0 ? (AbnReachOpenSwitchTime | AbnOpenNotDone)
                               : (AbnReachClosedSwitchTime | AbnCloseNotDone),
                     next);
            } else {
                (m_dir > 0 ? m_openSwitch : m_closedSwitch) = true;
                m_position = m_dir > 0 ? m_stroke - switchZone() : switchZone();
                // Reaching the target switch does not end the move: the hold time comes first.
                enterPhase(Phase::HoldOn, next);
            }
            break;
        case Phase::HoldOn:
            finish(Phase::Rest, next);
            break;
        }
        // Each event shows at once, at its own moment, even when several fall due together.
        render();
        notify(next, 0);
    }
}

void Valve::enterPhase(Phase phase, double now) {
    m_phase = phase;
    m_phaseStart = now;
}

// A move ends (done, stopped or failed): the solenoids drop and the pause starts.
void Valve::finish(Phase next, double now) {
    // The pause runs from the end of this move: a pause of 5 after a move that ended at 40 lets
    // the next move start no sooner than 45.
    m_pauseUntil = now + param(SlotPause);
    enterPhase(next, now);
}

void Valve::fail(std::uint16_t abnormalBits, double now) {
    // The failure bits accumulate. BlkFailure then blocks every open and close until a
    // reset-protections command clears it.
    m_regs[RegAbnormal] |= abnormalBits;
    m_regs[RegBlockReasons] |= BlkFailure;
    finish(Phase::Rest, now);
}

void Valve::startMove(int dir, double now) {
    m_dir = dir;
    const bool onStart = dir > 0 ? m_closedSwitch : m_openSwitch;
    const bool onTarget = dir > 0 ? m_openSwitch : m_closedSwitch;
    // A move on its start switch begins by Leaving, one already on its target goes straight to
    // HoldOn, and one mid-stroke starts Travelling. With both switches set, the Leaving case
    // applies.
    enterPhase(onStart ? Phase::Leaving : onTarget ? Phase::HoldOn : Phase::Travelling, now);
}

bool Valve::local() const {
    return m_local || ((m_regs[RegIo] & IoLocalControl) &&
                       IsAvailable(Availability::LocalControl, m_regs[RegFirmwareVersion]));
}

bool Valve::blocked(int dir) const {
    const std::uint16_t io = m_regs[RegIo];
    const std::uint16_t reasons = m_regs[RegBlockReasons];
    if (local())
        return true; // moved from the unit's own controls only
    if (reasons &
        (BlkFailure | BlkNoSupply | BlkNoSupply24V | BlkNoSupply110V | BlkHardwareInterlock))
        return true;
    if (dir > 0 && ((reasons & BlkOpenSolenoidBroken) || (io & IoOpenSolenoidBroken)))
        return true;
    if (dir < 0 && ((reasons & BlkCloseSolenoidBroken) || (io & IoCloseSolenoidBroken)))
        return true;
    // A repeat of the move in progress, or a move to the end already reached, counts as blocked.
    // It is then refused, and no command is counted.
    switch (m_phase) {
    case Phase::Waiting:
    case Phase::Leaving:
    case Phase::Travelling:
    case Phase::HoldOn:
        return m_dir == dir; // already on its way there
    case Phase::Interrupted:
        return m_pendingDir == dir;
    case Phase::Rest:
    case Phase::Stopped:
        return dir > 0 ? m_openSwitch : m_closedSwitch; // already there
    }
    return false;
}

// Callers check blocked(dir) first, so dir differs from any move in progress.
void Valve::move(int dir, double now) {
    switch (m_phase) {
    case Phase::Leaving:
    case Phase::Travelling:
    case Phase::HoldOn:
        // Reversing: the running move is broken off and the new one waits for the pause.
        m_pendingDir = dir;
        finish(Phase::Interrupted, now);
        break;
    case Phase::Waiting:
        // The pause is already running, so only the direction of the coming move changes.
        m_dir = dir;
        m_pendingDir = dir;
        break;
    case Phase::Interrupted:
        m_pendingDir = dir;
        break;
    case Phase::Rest:
    case Phase::Stopped:
        // Within the pause after the last move, the new move waits: with a move that ended at 40
        // and a pause of 5, an open at 42 starts at 45.
        if (now < m_pauseUntil) {
            m_dir = dir;
            m_pendingDir = dir;
            enterPhase(Phase::Waiting, now);
        } else {
            startMove(dir, now);
        }
        break;
    }
}

bool Valve::command(std::uint16_t word, double now) {
    // Advancing first makes the blocking check and any reversal act on the phase at `now`.
    advance(now);
    std::uint16_t source = 0;
    switch (word) {
    case CmdOpen:
    case CmdClose: {
        const int dir = word == CmdOpen ? 1 : -1;
        if (blocked(dir))
            return false;
        move(dir, now);
        source = dir > 0 ? LastOpenRemote : LastCloseRemote;
        break;
    }
    case CmdStop:
        // Stop is accepted in every phase and always counted. Stopping a move starts a fresh
        // pause. A waiting or interrupted move is dropped, and the pause already running is kept.
        if (moving())
            finish(Phase::Stopped, now);
        else if (m_phase == Phase::Waiting)
            enterPhase(Phase::Rest, now);
        else if (m_phase == Phase::Interrupted)
            enterPhase(Phase::Stopped, now);
        source = LastStopRemote;
        break;
    case CmdResetProtections:
        m_regs[RegAbnormal] = 0;
        // Only BlkFailure is cleared here; the other block reasons stay set.
        m_regs[RegBlockReasons] &= static_cast<std::uint16_t>(~BlkFailure);
        source = LastResetRemote;
        break;
    default:
        return false; // lubrication is not fitted; other words are not commands
    }
    // Refused words return before this point, so they leave the last-command and counter registers
    // as they were.
    m_regs[RegLastCommand] = source;
    ++m_regs[RegCommandCounter];
    render();
    notify(now, word);
    return true;
}

void Valve::notify(double when, std::uint16_t command) {
    if (m_observer)
        m_observer(when, command);
}

void Valve::render() {
    // Only the bits the model owns are rewritten. Other IO and block-reason bits, such as preset
    // broken-solenoid or supply flags, are kept.
    std::uint16_t io =
        m_regs[RegIo] & static_cast<std::uint16_t>(
                            ~(IoOpenSwitch | IoClosedSwitch | IoOpenSolenoid | IoCloseSolenoid));
    if (m_openSwitch)
        io |= IoOpenSwitch;
    if (m_closedSwitch)
        io |= IoClosedSwitch;
    if (moving())
        io |= m_dir > 0 ? IoOpenSolenoid : IoCloseSolenoid;
    m_regs[RegIo] = io;

    std::uint16_t reasons =
        m_regs[RegBlockReasons] &
        static_cast<std::uint16_t>(~(BlkOpening | BlkSelectedForOpening | BlkClosing |
                                     BlkSelectedForClosing | BlkOpen | BlkClosed));
    std::uint16_t restCode = m_openSwitch && m_closedSwitch ? StateUndetermined
                             : m_openSwitch                 ? StateOpen
                             : m_closedSwitch               ? StateClosed
                                                            : StateIntermediate;
    std::uint16_t step = 0;
    switch (m_phase) {
    case Phase::Rest:
    case Phase::Stopped:
        if (m_openSwitch)
            reasons |= BlkOpen;
        if (m_closedSwitch)
            reasons |= BlkClosed;
        step = m_phase == Phase::Stopped ? StepStopped : 0;
        break;
    case Phase::Waiting:
        reasons |= m_dir > 0 ? BlkSelectedForOpening : BlkSelectedForClosing;
        step = StepWaiting;
        break;
    case Phase::Interrupted:
        reasons |= m_pendingDir > 0 ? BlkSelectedForOpening : BlkSelectedForClosing;
        step = StepInterrupted;
        break;
    case Phase::Leaving:
    case Phase::Travelling:
    case Phase::HoldOn:
        reasons |= m_dir > 0 ? BlkOpening : BlkClosing;
        step = m_phase == Phase::Leaving      ? StepLeaveSwitch
               : m_phase == Phase::Travelling ? StepTravel
                                              : StepHoldOn;
        break;
    }
    m_regs[RegBlockReasons] = reasons;
    // In Interrupted the step code follows m_dir, the move that was broken off, while the block
    // reasons above name m_pendingDir.
    if (step == 0) {
        m_regs[RegValveStateDetailed] = restCode;
        m_regs[RegValveStateShort] = restCode;
    } else {
        m_regs[RegValveStateDetailed] =
            static_cast<std::uint16_t>(step + (m_dir > 0 ? 0 : ClosingStepOffset));
        m_regs[RegValveStateShort] = m_dir > 0 ? StateOpening : StateClosing;
    }
}

} // namespace zsim
