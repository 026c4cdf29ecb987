// zrt1ctl line: every unit of a line polled in turn, one exchange after another as fast as the
// line allows, shown as a table updated in place (or, piped, as one event per change), with
// each unit's line health; a lost adapter is opened again by the name given.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "cli/changes.h"
#include "cli/clitexts.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/format.h"
#include "cli/linetable.h"
#include "cli/record.h"
#include "cli/search.h"
#include "cli/subcommands.h"
#include "device/registers.h"
#include "session/linepoll.h"
#include "session/port.h"
#include "session/sessiontexts.h"

namespace zcli {
namespace {

using Clock = std::chrono::steady_clock;

// The table is redrawn at this pace, not after every exchange.
constexpr int RedrawMs = 250;
// A lost adapter is looked for again at this pace.
constexpr int ReopenMs = 1000;

const char* conditionKey(zsession::UnitCondition c) {
    switch (c) {
    case zsession::UnitCondition::Connecting:
        return "connecting";
    case zsession::UnitCondition::Polled:
        return "polled";
    case zsession::UnitCondition::Lost:
        return "lost";
    case zsession::UnitCondition::Unsupported:
        return "unsupported";
    }
    return "";
}

// Milliseconds to a tenth, as the health is measured.
double tenths(double ms) {
    return std::round(ms * 10) / 10;
}

nlohmann::json healthJson(const zsession::LineHealth& h) {
    return {{"exchanges", h.exchanges()},
            {"timeouts", h.timeouts()},
            {"bad_crc", h.badCrc()},
            {"wrong_shape", h.wrongShape()},
            {"median_ms", tenths(h.medianMs())},
            {"max_ms", tenths(h.maxMs())}};
}

class LineView {
  public:
    LineView(const Target& target, bool json, Record& record, zsession::LinePoller& poller)
        : m_target(target), m_json(json), m_record(record), m_poller(poller),
          m_inPlace(!json && PrepareInPlaceOutput()) {
        m_prev.resize(poller.units().size());
    }

    double now() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

    void started() {
        if (!m_json)
            say(texts::LineStarted(m_poller.units().size()));
    }

    void stepped(zsession::LineUnit& u, const zsession::LineStep& step) {
        const std::size_t i = static_cast<std::size_t>(&u - m_poller.units().data());
        if (step.lost)
            unitEvent(u.address, texts::UnitLost(u.lastError),
                      {{"event", "lost"}, {"reason", u.lastError}}, "lost",
                      {{"reason", u.lastError}});
        if (step.refused) {
            const std::string reason = zsession::texts::VersionRefused(u.version);
            unitEvent(u.address, reason,
                      {{"event", "unsupported"}, {"firmware", u.version}, {"reason", reason}},
                      "identity",
                      {{"firmware", u.version},
                       {"supported", false},
                       {"dip", DipJson(u.state.Regs[zdevice::RegDipWord])}});
        }
        if (step.outcome != zsession::PollOutcome::Accepted)
            return;
        if (step.found)
            unitEvent(u.address, texts::UnitFound, {{"event", "found"}}, "found", {});
        if (step.firstAccepted)
            m_record.unit(u.address, u.state);
        for (const StatusChange& c :
             StatusChanges(m_prev[i], u.state.Regs, u.state.FeatureLevel, step.firstAccepted)) {
            m_record.write("change", u.address, c.event);
            if (!m_inPlace)
                emit(u.address, c.text, c.event);
        }
        m_prev[i] = u.state.Regs;
    }

    void adapterLost(const std::string& reason) {
        emit(0, texts::AdapterLost(reason, m_target.port),
             {{"event", "adapter_lost"}, {"port", m_target.port}, {"reason", reason}}, true);
        m_record.write("lost", 0, {{"port", m_target.port}, {"reason", reason}});
        m_adapterAway = true;
    }
    void adapterBack() {
        emit(0, texts::AdapterBack(m_target.port),
             {{"event", "adapter_back"}, {"port", m_target.port}}, true);
        m_record.write("found", 0, {{"port", m_target.port}});
        m_adapterAway = false;
    }

    // Redraws the table when its time has come (or at once with `now`).
    void refresh(bool force = false) {
        if (!m_inPlace)
            return;
        const auto t = Clock::now();
        if (!force && t - m_drawnAt < std::chrono::milliseconds(RedrawMs))
            return;
        m_drawnAt = t;
        std::vector<std::string> lines = m_table.render(m_poller.units(), TerminalColumns());
        if (m_adapterAway)
            lines.push_back(texts::AdapterAway(m_target.port));
        // The table is redrawn by moving the cursor up over it, which cannot go above the top of
        // the window: what does not fit is left out, and said so on the last row.
        const int rows = TerminalRows();
        if (rows > 1 && lines.size() >= static_cast<std::size_t>(rows)) {
            const std::size_t kept = static_cast<std::size_t>(rows) - 2;
            const std::size_t left = lines.size() - kept;
            lines.resize(kept);
            lines.push_back(texts::RowsLeftOut(left));
        }
        std::string out = rewind();
        for (const std::string& l : lines)
            out += l + "\033[K\n";
        out += "\033[J";
        m_drawnLines = lines.size();
        std::cout << out << std::flush;
    }

    void summary() {
        refresh(true);
        if (!m_json)
            std::cout << texts::LineSummaryHeading << "\n";
        for (const zsession::LineUnit& u : m_poller.units()) {
            const zsession::LineHealth& h = u.health;
            m_record.write("health", u.address, healthJson(h));
            if (m_json) {
                stamp({{"event", "summary"},
                       {"unit", u.address},
                       {"firmware", u.version},
                       {"condition", conditionKey(u.condition)},
                       {"polls", u.polls},
                       {"failed_polls", u.failedPolls},
                       {"period_ms", tenths(zsession::RefreshPeriod(u) * 1000)},
                       {"health", healthJson(h)}});
                continue;
            }
            std::string text = "  " + texts::UnitPrefix(u.address) +
                               texts::UnitSummary(u.polls, u.failedPolls, h.exchanges(),
                                                  h.timeouts(), h.badCrc(), h.wrongShape());
            if (h.answered())
                text += texts::ResponseTimes(Milliseconds(h.medianMs()), Milliseconds(h.maxMs()));
            if (u.condition == zsession::UnitCondition::Lost)
                text += std::string("; ") + texts::UnitLostCell;
            else if (u.condition == zsession::UnitCondition::Unsupported)
                text += std::string("; ") + zsession::texts::VersionRefused(u.version);
            std::cout << text << "\n";
        }
        std::cout << std::flush;
    }

  private:
    std::string rewind() {
        std::string out;
        if (m_drawnLines > 0)
            out = "\033[" + std::to_string(m_drawnLines) + "A\r";
        m_drawnLines = 0;
        return out;
    }

    // A line of text above the table (on a terminal) or in the stream of events.
    void say(const std::string& text) {
        if (m_inPlace)
            std::cout << rewind() << "\033[J";
        std::cout << text << std::endl;
        if (m_inPlace)
            refresh(true);
    }

    void stamp(nlohmann::json event) {
        event["time"] = TimeStamp();
        event["t"] = now();
        PrintJson(event);
    }

    // An event: as JSON, or as a timestamped line; on a terminal only the events that the
    // table does not show (`aside`), above it.
    void emit(int unit, const std::string& text, nlohmann::json event, bool aside = false) {
        if (m_json) {
            if (unit > 0)
                event["unit"] = unit;
            stamp(std::move(event));
            return;
        }
        if (m_inPlace && !aside)
            return;
        say(TimeStamp() + "  " + (unit > 0 ? texts::UnitPrefix(unit) : std::string()) + text);
    }

    void unitEvent(int unit, const std::string& text, nlohmann::json event, const char* kind,
                   nlohmann::json fields) {
        emit(unit, text, std::move(event), true);
        m_record.write(kind, unit, std::move(fields));
    }

    const Target& m_target;
    bool m_json;
    Record& m_record;
    zsession::LinePoller& m_poller;
    bool m_inPlace;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_drawnAt{};
    std::size_t m_drawnLines = 0;
    bool m_adapterAway = false;
    LineTable m_table;
    std::vector<zsession::RegisterImage> m_prev;
};

} // namespace

int RunLine(const Target& target, bool json, const LineRequest& request) {
    CatchStopSignals();
    Record record;
    if (!record.open(request.recordFile))
        return ExitBadUsage;
    UnitLink link(target);
    if (const int r = link.open(); r != ExitDone)
        return r;
    std::vector<int> addresses = request.addresses;
    if (addresses.empty()) {
        const auto hits = SearchLine(link);
        if (!hits)
            return ExitPortFailed;
        for (const SearchHit& h : *hits)
            addresses.push_back(h.address);
        if (addresses.empty()) {
            std::cerr << texts::NoUnitsFound << "\n";
            return ExitNoUnit;
        }
    }
    record.session("line", target.port);

    zsession::LinePoller poller(link.session, addresses);
    // Into a file or a pipe, the changes go as JSON objects, for the program that reads them.
    LineView view(target, json || !OutputIsTerminal(), record, poller);
    view.started();
    while (PollPause(0)) {
        if (link.session.hComm == zlink::InvalidHandle) {
            // The adapter is gone: look for it again by the name given, until it comes back.
            view.refresh();
            if (!PollPause(ReopenMs))
                break;
            link.session.hComm = zsession::OpenPort(link.session, target.port);
            if (link.session.hComm != zlink::InvalidHandle)
                view.adapterBack();
            continue;
        }
        zsession::LineUnit* unit = poller.next(view.now());
        if (!unit) {
            // Every unit waits for its retry.
            view.refresh();
            const double wait = std::min(poller.nextDue() - view.now(), RedrawMs / 1000.0);
            if (!PollPause(std::max(1, static_cast<int>(wait * 1000))))
                break;
            continue;
        }
        const zsession::LineStep step = poller.poll(*unit, view.now());
        if (step.outcome == zsession::PollOutcome::PortFailed) {
            const std::string reason = link.session.LastError;
            zsession::ClosePort(link.session);
            view.adapterLost(reason);
            continue;
        }
        view.stepped(*unit, step);
        view.refresh();
        if (!PollPause(zsession::LineQuietMs))
            break;
    }
    view.summary();
    return ExitDone;
}

} // namespace zcli
