#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "device/registers.h"

namespace zsim {

using Registers = std::array<std::uint16_t, zdevice::RegisterCount>;

// The valve and its drive as the unit sees them: two limit switches, two solenoids, a stroke
// that takes a set time, and the unit's time-outs and pauses from its parameter registers.
//
// Times are in seconds of the unit's own clock. The model writes its registers only when
// something happens (a command, a step of a move), so values preset from outside stay as they
// are until then.
class Valve {
  public:
    explicit Valve(Registers& regs) : m_regs(regs) {}

    // Called whenever the model has rewritten its registers, with the model time of the event
    // and the command word that caused it (0 for a step of a move that came by itself).
    using Observer = std::function<void(double when, std::uint16_t command)>;

    // Full stroke time, end to end. Leaving a limit switch takes a tenth of it.
    void setStrokeTime(double seconds) { m_stroke = seconds; }
    // A valve that leaves its limit switch but never reaches the other one: the travel runs
    // until the unit's reach time-out ends it.
    void setStuck(bool stuck) { m_stuck = stuck; }
    // Local control: the unit does not carry out open and close from the line. Register 1
    // bit 15 set by a unit whose firmware reports it means the same.
    void setLocal(bool local) { m_local = local; }
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // Places the valve where the limit-switch bits of register 1 say it is.
    void syncFromRegisters();

    // Carries out a command word at time `now`; false when the unit refuses it (blocked or not
    // a command it knows), in which case nothing changes.
    bool command(std::uint16_t word, double now);

    // Brings the model forward to `now`.
    void advance(double now);

    // When the next step happens by itself; infinity when the valve is at rest.
    double nextEvent() const;

  private:
    enum class Phase { Rest, Waiting, Leaving, Travelling, HoldOn, Interrupted, Stopped };

    bool blocked(int dir) const;
    bool local() const;
    void move(int dir, double now);
    void startMove(int dir, double now);
    void enterPhase(Phase phase, double now);
    void fail(std::uint16_t abnormalBits, double now);
    void finish(Phase next, double now);
    double param(int slot) const;
    double switchZone() const { return m_stroke / 10; }
    double stepEnd() const;
    double stepLimit() const;
    bool moving() const;
    void render();
    void notify(double when, std::uint16_t command);

    Registers& m_regs;
    double m_stroke = 10;
    double m_position = 0; // 0 closed end .. m_stroke open end
    bool m_openSwitch = false;
    bool m_closedSwitch = true;
    Phase m_phase = Phase::Rest;
    int m_dir = 1;        // +1 opening, -1 closing: the move the phase belongs to
    int m_pendingDir = 1; // the move that a waiting or interrupted phase leads into
    double m_phaseStart = 0;
    double m_pauseUntil = 0; // a new move waits for the pause after the last one
    double m_time = 0;
    bool m_stuck = false;
    bool m_local = false;
    Observer m_observer;
};

} // namespace zsim
