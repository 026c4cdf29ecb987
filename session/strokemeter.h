#pragma once

#include <vector>

#include "session/pollcycle.h"

// Measures the strokes of the valve from successive accepted polls: the time from the
// solenoid switching on to leaving the start limit switch, from leaving one limit switch to
// reaching the other, and the hold-on after it, each beside the parameter slot that limits or
// sets it. A time is known to within one poll period: each edge is stamped with the first poll
// that shows it.
namespace zsession {

enum class StrokeStep { Leave, Travel, HoldOn };

struct StrokeTiming {
    int direction = 0; // +1 opening, -1 closing
    StrokeStep step = StrokeStep::Travel;
    double seconds = 0;
    int slot = 0; // the parameter slot of this step and direction
};

// The parameter slot that belongs to a step of a move in `direction`.
int StrokeSlot(StrokeStep step, int direction);

class StrokeMeter {
  public:
    // Takes the image of an accepted poll made at `seconds` (any steady clock) and returns the
    // steps completed by it. The first image only sets the starting point.
    std::vector<StrokeTiming> feed(double seconds, const RegisterImage& regs);

  private:
    struct Edge {
        bool set = false;
        int direction = 0;
        double at = 0;
    };
    bool m_started = false;
    unsigned m_io = 0;
    Edge m_solenoidOn; // a solenoid came on: a move started
    Edge m_left;       // the start limit switch went off
    Edge m_reached;    // the target limit switch came on, hold-on running
};

} // namespace zsession
