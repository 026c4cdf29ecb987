// zrt1ctl watch: polls like the window, prints each change as it is seen, and measures the
// strokes of the valve beside the parameters that limit them.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>

#include "cli/changes.h"
#include "cli/clitexts.h"
#include "cli/exitcodes.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/subcommands.h"
#include "device/registers.h"
#include "device/setpoints.h"
#include "device/valvestates.h"
#include "session/command.h"
#include "session/sessiontexts.h"
#include "session/strokemeter.h"

namespace zcli {
namespace {

using Clock = std::chrono::steady_clock;

// Any positive direction reads as open; zero and negative values read as close.
const char* directionKey(int dir) {
    return dir > 0 ? "open" : "close";
}
// Any step other than Leave or Travel is reported as hold_on.
const char* stepKey(zsession::StrokeStep step) {
    return step == zsession::StrokeStep::Leave    ? "leave"
           : step == zsession::StrokeStep::Travel ? "travel"
                                                  : "hold_on";
}

// The margin a limit leaves: none for a hold-on (a set time, not a limit) or a switched-off
// limit (0).
std::optional<double> marginOf(const zsession::StrokeTiming& m, int parameter) {
    if (m.step == zsession::StrokeStep::HoldOn || parameter == 0)
        return std::nullopt;
    // The margin is seconds left under the limit. For example, a parameter of 30 and a stroke of
    // 12.5 s give 17.5, and a stroke of 34 s gives -4.
    return parameter - m.seconds;
}

// Totals for one (direction, step) pair across the whole watch, printed by `summary`.
struct StepSummary {
    int count = 0;
    double longest = 0;
    int parameter = 0;
    // Stays empty while no stroke of this pair has had an active limit.
    std::optional<double> leastMargin;
};

class Watcher {
  public:
    Watcher(UnitLink& link, bool json) : m_link(link), m_json(json) {}

    void accepted(const zsession::RegisterImage& regs, int featureLevel);
    void failed();
    void summary();

  private:
    void line(const std::string& text, nlohmann::json event);
    void stroke(const zsession::StrokeTiming& m, const zsession::RegisterImage& regs);

    UnitLink& m_link;
    bool m_json;
    // The time origin for both the stroke meter's timestamps and the JSON field "t", so the two
    // share one scale in seconds.
    Clock::time_point m_start = Clock::now();
    // Passed to StatusChanges on the first accepted poll, when `m_prev` still holds only the
    // zero-initialised image.
    bool m_first = true;
    zsession::RegisterImage m_prev{};
    zsession::StrokeMeter m_meter;
    int m_polls = 0;
    int m_failed = 0;
    // std::map sorts by direction and then by the step's integer value, and this order is the
    // order of the summary lines.
    std::map<std::pair<int, int>, StepSummary> m_steps; // (direction, step)
};

void Watcher::line(const std::string& text, nlohmann::json event) {
    const std::string stamp = TimeStamp();
    if (m_json) {
        event["time"] = stamp;
        event["t"] = std::chrono::duration<double>(Clock::now() - m_start).count();
        PrintJson(event);
    } else {
        // std::endl flushes each line, so changes appear as they are seen even when the output is
        // piped.
        std::cout << stamp << "  " << text << std::endl;
    }
}

void Watcher::accepted(const zsession::RegisterImage& regs, int featureLevel) {
    ++m_polls;
    const double now = std::chrono::duration<double>(Clock::now() - m_start).count();
    // Changes are computed against the previous image before `m_prev` is replaced below. Swapping
    // these steps would report no changes at all.
    for (const StatusChange& c : StatusChanges(m_prev, regs, featureLevel, m_first))
        line(c.text, c.event);
    // The meter receives every accepted image with its elapsed time and returns any strokes that
    // image completed.
    for (const zsession::StrokeTiming& m : m_meter.feed(now, regs))
        stroke(m, regs);
    m_prev = regs;
    m_first = false;
}

void Watcher::stroke(const zsession::StrokeTiming& m, const zsession::RegisterImage& regs) {
    const zdevice::SetpointSlot& slot = zdevice::SetpointSlots[m.slot];
    // The limit is read from the image that completed the stroke, so a parameter changed during
    // the watch is measured at its current value.
    const int parameter = regs[static_cast<std::size_t>(slot.reg)];
    const std::optional<double> margin = marginOf(m, parameter);
    std::string text =
        texts::Stroke(DirectionCaption(m.direction), StepCaption(m.step, m.direction),
                      Seconds(m.seconds), slot.caption, parameter);
    // Three cases: an active limit appends the margin, a limit of 0 on a leave or travel step
    // appends the limit-off text, and a hold-on appends neither.
    if (margin)
        text += texts::Margin(Seconds(*margin));
    else if (m.step != zsession::StrokeStep::HoldOn)
        text += texts::LimitOff;
    line(text, {{"event", "stroke"},
                {"direction", directionKey(m.direction)},
                {"step", stepKey(m.step)},
                {"seconds", m.seconds},
                {"register", slot.reg},
                {"parameter", parameter},
                {"margin", margin ? nlohmann::json(*margin) : nlohmann::json(nullptr)}});

    StepSummary& s = m_steps[{m.direction, static_cast<int>(m.step)}];
    ++s.count;
    s.longest = std::max(s.longest, m.seconds);
    // The summary keeps the last parameter seen for the pair, not the one that produced the
    // longest stroke.
    s.parameter = parameter;
    if (margin && (!s.leastMargin || *margin < *s.leastMargin))
        s.leastMargin = margin;
}

void Watcher::failed() {
    ++m_failed;
    // A failed poll is only counted and reported on stderr. Watching continues with the next poll.
    std::cerr << TimeStamp() << "  " << m_link.session.LastError << std::endl;
}

void Watcher::summary() {
    if (m_json) {
        nlohmann::json steps = nlohmann::json::array();
        for (const auto& [key, s] : m_steps)
            steps.push_back({{"direction", directionKey(key.first)},
                             {"step", stepKey(static_cast<zsession::StrokeStep>(key.second))},
                             {"count", s.count},
                             {"longest", s.longest},
                             {"parameter", s.parameter},
                             {"least_margin", s.leastMargin ? nlohmann::json(*s.leastMargin)
                                                            : nlohmann::json(nullptr)}});
        PrintJson({{"event", "summary"},
                   {"polls", m_polls},
                   {"failed_polls", m_failed},
                   {"steps", steps}});
        return;
    }
    std::cout << texts::Summary(m_polls, m_failed) << "\n";
    for (const auto& [key, s] : m_steps) {
        const auto step = static_cast<zsession::StrokeStep>(key.second);
        std::cout << texts::StepSummary(DirectionCaption(key.first), StepCaption(step, key.first),
                                        s.count, Seconds(s.longest), s.parameter);
        if (s.leastMargin)
            std::cout << texts::LeastMargin(Seconds(*s.leastMargin));
        std::cout << "\n";
    }
    std::cout << std::flush;
}

} // namespace

// Returns the connection, command or poll failure code, or ExitDone when the poll loop ends.
int RunWatch(const Target& target, bool json, const std::string& command) {
    CatchStopSignals();
    UnitLink link(target);
    if (int r = link.connect(); r != ExitDone)
        return r;
    if (!json)
        std::cout << texts::UnitHeading(target.address, link.state.FeatureLevel) << ". "
                  << texts::WatchStarted << std::endl;

    Watcher watcher(link, json);
    // The initial image is fed before any command is sent, so every change the command causes is
    // reported as a change from this baseline.
    watcher.accepted(link.state.Regs, link.state.FeatureLevel);
    // A name that CommandByName does not resolve sends nothing, and the watch proceeds without a
    // command.
    if (const zdevice::RemoteCommand* c = CommandByName(command)) {
        if (int r = link.sendCommand(c->value); r != ExitDone)
            return r;
    }
    while (PollPause(zsession::PollPeriodMs)) {
        const int r = link.pollOnce();
        if (r == ExitDone) {
            watcher.accepted(link.state.Regs, link.state.FeatureLevel);
        } else if (r < 0) {
            watcher.failed();
        } else {
            watcher.summary();
            return r;
        }
    }
    watcher.summary();
    return ExitDone;
}

} // namespace zcli
