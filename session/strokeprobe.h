#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "session/strokemeter.h" // StrokeStep, StrokeSlot

// The timing of one commanded move of the valve from fast polls of the registers that show it
// (1 to 4), far finer than the 250 ms poll: each poll is stamped with the instant the unit
// sampled its registers, each edge is placed midway between the two polls that saw it change,
// and the move's start is the instant the unit took the command when the first poll after it
// already shows the solenoid on. The caller runs the line and the clock; this only reads
// stamped samples.
namespace zsession {

// One character of 8N1 at 19200 baud: ten bits, in seconds.
constexpr double LineByteSeconds = 10.0 / 19200;
// The registers a fast poll reads: from register 1 (inputs and outputs) to register 4
// (abnormal situations), both valve states between them.
constexpr int FastPollFirst = 1;
constexpr int FastPollCount = 4;
// Request bytes of a fast poll (function 3) and of a command write (function 16, one register).
constexpr int ReadRequestBytes = 8;
constexpr int CommandRequestBytes = 11;

// The instant a unit takes a request sent at `sentAt`: when its last byte has arrived.
constexpr double TakenAt(double sentAt, int requestBytes) {
    return sentAt + requestBytes * LineByteSeconds;
}

// Registers 1 to 4 as one fast poll read them, at the instant the unit sampled them.
struct FastSample {
    double at = 0;
    std::uint16_t io = 0;       // register 1
    std::uint16_t detailed = 0; // register 2, valve state list №1
    std::uint16_t state = 0;    // register 3, valve state list №2
    std::uint16_t abnormal = 0; // register 4
};

// One measured step of a move.
struct MeasuredStep {
    StrokeStep step = StrokeStep::Leave;
    double seconds = 0;
    // The unit raised its own "time exceeded" indication for this step.
    bool unitExceeded = false;
    // The step did not run in full: travel of a move that started off both limit switches, or
    // a step the unit broke off.
    bool partial = false;
};

enum class MoveState {
    Commanded,  // the command is taken, the solenoid not yet seen on (the unit may be waiting)
    Leaving,    // solenoid on, still on the start limit switch
    Travelling, // off the start switch, target not yet reached
    HoldingOn,  // on the target switch, solenoid still on
    Done,       // the solenoid went off after the hold-on
    Failed,     // the unit ended the move itself and raised an abnormal situation
    Unexpected, // something the move does not explain; why() says what
};

// What a move saw that it does not explain.
enum class Surprise {
    None,
    OtherSolenoid, // the solenoid of the opposite direction came on
    LocalMode,     // the unit went into local control mode
    BackOnStart,   // the valve returned onto the start limit switch
    LeftTarget,    // the valve left the target limit switch during the hold-on
    SolenoidOff,   // the solenoid went off before the target, with no indication of why
};

class StrokeProbe {
  public:
    // A move in `direction` (+1 opening, -1 closing) whose command the unit took at
    // `commandAt`; `before` is the last sample taken before the command.
    StrokeProbe(int direction, double commandAt, const FastSample& before);

    // Takes the next sample (later than every one before) and returns the steps it completed.
    std::vector<MeasuredStep> feed(const FastSample& sample);

    MoveState state() const { return m_state; }
    Surprise surprise() const { return m_surprise; }
    int direction() const { return m_dir; }
    // When the running state began (an edge time; the command's instant for Commanded).
    double stateSince() const { return m_since; }
    // The abnormal-situation bits (register 4) that came on since the command.
    std::uint16_t raisedAbnormal() const { return m_raised; }
    // Whether local-mode bit 15 of register 1 counts (firmware level 3 and above).
    void watchLocalMode(bool on) { m_watchLocal = on; }

  private:
    void step(std::vector<MeasuredStep>& out, StrokeStep step, double at, bool partial);
    void unexpected(Surprise why);

    int m_dir;
    std::uint16_t m_solenoid, m_other, m_startSwitch, m_targetSwitch;
    std::uint16_t m_leaveBit, m_reachBit; // the unit's "time exceeded" bits of the two steps
    bool m_startedOnSwitch;
    bool m_watchLocal = false;
    MoveState m_state = MoveState::Commanded;
    Surprise m_surprise = Surprise::None;
    double m_commandAt;
    double m_since;
    FastSample m_last;
    bool m_firstAfterCommand = true;
    std::uint16_t m_raised = 0;
};

// How a measured step stands against its parameter.
enum class Verdict {
    Fits,     // a limit with room to spare, or a hold-on close to its set time
    Tight,    // within the limit, but with little room
    Exceeded, // longer than the limit, or the unit said so
    Off,      // the limit is 0: the unit does not watch this step
    Differs,  // a hold-on far from its set time
};

// A step with a limit (leaving, travel): tight when the room left is under a fifth of the
// limit or under 2 s.
constexpr double TightRoomShare = 0.2;
constexpr double TightRoomSeconds = 2.0;
Verdict JudgeLimit(double seconds, int limit, bool unitExceeded);
// A hold-on against the time set for it: fits within a tenth of it or 0.3 s.
Verdict JudgeHoldOn(double seconds, int setSeconds);

// The margin for suggested limits: a fraction of the measured time, or seconds added to it.
struct LimitMargin {
    double fraction = 0;
    double seconds = 0;
};
// The limit for `slot` that leaves `margin` above `longest`, and never less room than a limit
// that JudgeLimit calls tight: rounded up to whole seconds and kept inside the slot's range.
int SuggestLimit(double longest, const LimitMargin& margin, int slot);

} // namespace zsession
