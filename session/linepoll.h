#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "link/modbussession.h"
#include "session/linehealth.h"
#include "session/pollcycle.h"

// The polling of a whole line: every unit in turn with the window's poll and failure rule, one
// exchange after another as fast as the line allows. A unit that fails FailedPollLimit polls in
// a row (a poll period apart, as the window polls) is lost and tried again every LineRetryMs; a
// unit whose firmware is refused is read again at the same pace; the others go on meanwhile. Each
// unit keeps its own poll state and its line health, fed by the frame trace of the session.
namespace zsession {

// The pause between a lost or refused unit's tries, in ms.
constexpr int LineRetryMs = 5000;
// The silence between the end of an answer and the next request, in ms: a frame ends after
// 3.5 characters of silence, about 1.8 ms at 19200 baud, here in whole milliseconds.
constexpr int LineQuietMs = 2;

enum class UnitCondition {
    Connecting,  // no poll accepted yet; polled in turn
    Polled,      // its last poll was accepted, or failed fewer than FailedPollLimit in a row
    Lost,        // FailedPollLimit failed polls in a row; tried every LineRetryMs
    Unsupported, // its firmware is refused; read again every LineRetryMs, not decoded
};

struct LineUnit {
    int address = 0;
    PollState state;
    UnitCondition condition = UnitCondition::Connecting;
    bool everAccepted = false;
    unsigned version = 0; // register 8 as last read, a refused one included
    // When the unit is polled again, on the caller's clock: after a failed poll a poll period
    // later, while lost or refused LineRetryMs later; 0 while it answers.
    double retryAt = 0;
    int polls = 0;              // accepted polls
    double firstAcceptedAt = 0; // the first and the last accepted poll, on the caller's clock
    double lastAcceptedAt = 0;
    int failedPolls = 0;   // failed polls, all told
    std::string lastError; // the reason of the last failure
    LineHealth health;
};

// What one poll of a unit came to.
struct LineStep {
    PollOutcome outcome = PollOutcome::Tolerated;
    bool firstAccepted = false; // the unit's first accepted poll of the run
    bool found = false;         // accepted after the unit had been lost or refused
    bool lost = false;          // this poll made the unit lost
    bool refused = false;       // this poll found the firmware refused, and it was not before
};

// The mean time between the unit's accepted polls, in seconds; 0 before the second.
double RefreshPeriod(const LineUnit& unit);

class LinePoller {
  public:
    // Polls the units at `addresses` over the session's port; the session's frame trace, if
    // one is set, goes on receiving every event.
    LinePoller(zlink::ModbusSession& session, const std::vector<int>& addresses);
    ~LinePoller();
    LinePoller(const LinePoller&) = delete;
    LinePoller& operator=(const LinePoller&) = delete;

    // The unit whose turn it is at time `now` (seconds on the caller's clock), taken in
    // address order after the last one polled; units waiting for a retry (after a failed poll,
    // while lost or refused) are passed over until it is due. Null when every unit is waiting:
    // nextDue() tells until when.
    LineUnit* next(double now);
    // The earliest time a unit is due.
    double nextDue() const;

    // One poll of `unit` at time `now` with the window's rules; PortFailed leaves the unit as
    // it was (the adapter failed, not the unit).
    LineStep poll(LineUnit& unit, double now);

    std::vector<LineUnit>& units() { return m_units; }
    const std::vector<LineUnit>& units() const { return m_units; }

  private:
    static void onTrace(void* context, const zlink::TraceEvent& event);

    zlink::ModbusSession& m_session;
    zlink::TraceHook m_chainedHook;
    void* m_chainedContext;
    std::vector<LineUnit> m_units;
    std::size_t m_cursor = 0;
    LineUnit* m_current = nullptr; // the unit whose exchange the trace reports
    double m_requestAt = 0;        // steady clock of the current request, in ms
};

} // namespace zsession
