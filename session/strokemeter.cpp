/*
 * Times valve strokes by comparing the register 1 word of each accepted poll with the one before.
 * rose and fell find edges of the solenoid and limit-switch bits, which move three Edge records
 * through a move: solenoid on, start switch left, target reached. Each completed step yields a
 * StrokeTiming stamped at the current poll.
 */
#include "session/strokemeter.h"

#include "device/registers.h"

namespace zsession {
namespace {

// Limit switch and solenoid bits of register 1 for a move in each direction.
struct MoveBits {
    unsigned startSwitch;
    unsigned targetSwitch;
    unsigned solenoid;
};
// Opening runs from the closed switch to the open switch, and Closing runs the other way.
constexpr MoveBits Opening{zdevice::IoClosedSwitch, zdevice::IoOpenSwitch, zdevice::IoOpenSolenoid};
constexpr MoveBits Closing{zdevice::IoOpenSwitch, zdevice::IoClosedSwitch,
                           zdevice::IoCloseSolenoid};

// Any direction that is not above 0 counts as closing.
constexpr const MoveBits& BitsOf(int direction) {
    return direction > 0 ? Opening : Closing;
}

bool rose(unsigned before, unsigned now, unsigned bit) {
    return !(before & bit) && (now & bit);
}
bool fell(unsigned before, unsigned now, unsigned bit) {
    return (before & bit) && !(now & bit);
}

} // namespace

int StrokeSlot(StrokeStep step, int direction) {
    // Slots 0/1 leave КВЗ/КВО, 2/3 reach КВО/КВЗ, 4/5 hold-on when opening/closing.
    const int base = step == StrokeStep::Leave ? 0 : step == StrokeStep::Travel ? 2 : 4;
    return base + (direction > 0 ? 0 : 1);
}

std::vector<StrokeTiming> StrokeMeter::feed(double t, const RegisterImage& regs) {
    std::vector<StrokeTiming> out;
    const unsigned io = regs[zdevice::RegIo];
    // The first image has nothing to compare with, so it reports no edges.
    if (!m_started) {
        m_started = true;
        m_io = io;
        return out;
    }
    const unsigned before = m_io;
    m_io = io;
    const auto timing = [&](int dir, StrokeStep step, double since) {
        out.push_back({dir, step, t - since, StrokeSlot(step, dir)});
    };

    for (int dir : {+1, -1}) {
        const MoveBits& b = BitsOf(dir);
        // Checked first, so a new move clears old edges before this poll's switch edges. A
        // solenoid and a start-switch edge in the same poll give a Leave of 0 s.
        if (rose(before, io, b.solenoid)) {
            m_solenoidOn = {true, dir, t};
            m_left = {};
            m_reached = {};
        }
        if (fell(before, io, b.startSwitch)) {
            if (m_solenoidOn.set && m_solenoidOn.direction == dir)
                timing(dir, StrokeStep::Leave, m_solenoidOn.at);
            m_left = {true, dir, t};
        }
        // Travel is timed only from a start-switch fall in the same direction.
        if (rose(before, io, b.targetSwitch) && m_left.set && m_left.direction == dir) {
            timing(dir, StrokeStep::Travel, m_left.at);
            m_left = {};
            m_reached = {true, dir, t};
        }
        if (rose(before, io, b.startSwitch) && m_left.set && m_left.direction == dir)
            m_left = {}; // back where it started: no stroke
        // The solenoid going off ends the move. A hold-on is timed only if the target was reached,
        // and all three edges are cleared.
        if (fell(before, io, b.solenoid)) {
            if (m_reached.set && m_reached.direction == dir)
                timing(dir, StrokeStep::HoldOn, m_reached.at);
            else if (m_left.set && m_left.direction == dir)
                m_left = {}; // stopped or failed on the way
            m_reached = {};
            m_solenoidOn = {};
        }
    }
    return out;
}

} // namespace zsession
