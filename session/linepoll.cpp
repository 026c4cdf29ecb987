/*
 * Polls every unit of a line in turn, with each unit's retry time deciding whether it is due. The
 * poller takes over the session's trace hook while it exists and gives it back when destroyed.
 * Through that hook it times each span from request to answer into the health of the unit being
 * polled, and passes every event on to the previous hook. poll() runs one Poll for a unit and
 * turns its outcome into the unit's condition and retry time, and into the changes reported in
 * LineStep.
 */
#include "session/linepoll.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace zsession {
namespace {

double steadyMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool waiting(const LineUnit& u) {
    return u.condition == UnitCondition::Lost || u.condition == UnitCondition::Unsupported;
}

bool due(const LineUnit& u, double now) {
    return now >= u.retryAt;
}

} // namespace

double RefreshPeriod(const LineUnit& u) {
    // n accepted polls span n - 1 intervals: with the first at 10 s, the last at 14 s and 3 polls,
    // the period is 2 s.
    return u.polls < 2 ? 0 : (u.lastAcceptedAt - u.firstAcceptedAt) / (u.polls - 1);
}

LinePoller::LinePoller(zlink::ModbusSession& session, const std::vector<int>& addresses)
    : m_session(session), m_chainedHook(session.Trace), m_chainedContext(session.TraceContext) {
    for (int a : addresses) {
        LineUnit u;
        u.address = a;
        m_units.push_back(std::move(u));
    }
    m_session.Trace = &LinePoller::onTrace;
    m_session.TraceContext = this;
}

LinePoller::~LinePoller() {
    m_session.Trace = m_chainedHook;
    m_session.TraceContext = m_chainedContext;
}

void LinePoller::onTrace(void* context, const zlink::TraceEvent& event) {
    auto* self = static_cast<LinePoller*>(context);
    if (event.direction == zlink::TraceDirection::Request)
        self->m_requestAt = steadyMs();
    else if (self->m_current)
        self->m_current->health.exchange(event.failure, steadyMs() - self->m_requestAt);
    if (self->m_chainedHook)
        self->m_chainedHook(self->m_chainedContext, event);
}

LineUnit* LinePoller::next(double now) {
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        // The search starts at the cursor, just after the unit last returned, so due units are
        // taken in rotation rather than always from the first.
        LineUnit& u = m_units[(m_cursor + i) % m_units.size()];
        if (due(u, now)) {
            m_cursor = (m_cursor + i + 1) % m_units.size();
            return &u;
        }
    }
    return nullptr;
}

double LinePoller::nextDue() const {
    // Infinity when there are no units; a unit that answers has retryAt 0, so it is due at once.
    double due = std::numeric_limits<double>::infinity();
    for (const LineUnit& u : m_units)
        due = std::min(due, u.retryAt);
    return due;
}

LineStep LinePoller::poll(LineUnit& u, double now) {
    m_session.MbAddr = static_cast<std::uint8_t>(u.address);
    // Set only for the length of Poll, so that the trace hook gives this unit's exchanges to its
    // health.
    m_current = &u;
    const PollResult r = Poll(m_session, u.state.fields());
    m_current = nullptr;

    LineStep step;
    step.outcome = r.outcome;
    const UnitCondition was = u.condition;
    // now is in seconds and the pauses in ms: with now at 100, a lost unit is tried again at 105.
    const double retry = now + LineRetryMs / 1000.0;
    switch (r.outcome) {
    case PollOutcome::Accepted:
        ++u.polls;
        u.version = r.version;
        step.firstAccepted = !u.everAccepted;
        if (step.firstAccepted)
            u.firstAcceptedAt = now;
        u.lastAcceptedAt = now;
        step.found = was == UnitCondition::Lost || was == UnitCondition::Unsupported;
        u.everAccepted = true;
        u.condition = UnitCondition::Polled;
        // 0 makes the unit due at any time from now on.
        u.retryAt = 0;
        break;
    case PollOutcome::Tolerated:
        ++u.failedPolls;
        u.lastError = m_session.LastError;
        // A unit that failed is polled again a window's poll period later, as the window would,
        // so that a short silence does not make it lost within a few milliseconds; the other
        // units go on meanwhile.
        u.retryAt = waiting(u) ? retry : now + PollPeriodMs / 1000.0;
        break;
    case PollOutcome::GaveUp:
        ++u.failedPolls;
        u.lastError = m_session.LastError;
        step.lost = was != UnitCondition::Lost;
        u.condition = UnitCondition::Lost;
        u.retryAt = retry;
        // As after a disconnect: the next try starts with the version read. The count of
        // failures stays, so that a failed try leaves the unit lost.
        u.state.FeatureLevel = 0;
        break;
    case PollOutcome::VersionRefused:
        u.version = r.version;
        step.refused = was != UnitCondition::Unsupported;
        u.condition = UnitCondition::Unsupported;
        u.retryAt = retry;
        break;
    case PollOutcome::PortFailed:
        // Condition and retryAt stay as they were.
        u.lastError = m_session.LastError;
        break;
    }
    return step;
}

} // namespace zsession
