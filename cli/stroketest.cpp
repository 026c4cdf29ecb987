// zrt1ctl stroke-test: moves a valve on purpose and measures each step of its strokes with
// fast polls, beside the parameters that limit or set them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "cli/clitexts.h"
#include "cli/exitcodes.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/record.h"
#include "cli/subcommands.h"
#include "device/commands.h"
#include "device/indications.h"
#include "device/registers.h"
#include "device/setpoints.h"
#include "device/valvestates.h"
#include "link/modbusrtu.h"
#include "session/command.h"
#include "session/port.h"
#include "session/sessiontexts.h"
#include "session/statusview.h"
#include "session/strokeprobe.h"

namespace zcli {
namespace {

using Clock = std::chrono::steady_clock;
using zsession::MoveState;
using zsession::StrokeStep;
using zsession::Verdict;

// Silence between an answer and the next request: 3.5 characters, rounded up.
constexpr double LineGapSeconds = 4 * zsession::LineByteSeconds;
// How long a stop is repeated until the unit confirms it.
constexpr int StopDeadlineSeconds = 5;
// Beyond its limit (or set time) a step may run this long before the tool ends it itself.
constexpr double StepGraceSeconds = 5;
// How long the solenoid may stay off after a command the unit did not say it waits with.
constexpr double StartGraceSeconds = 2;
// Some room after the unit's pause, so that the next command does not find it still waiting.
constexpr double PauseRoomSeconds = 0.2;

// Any positive direction is "open"; zero and negatives are "close", for the record and the JSON
// output.
const char* directionKey(int dir) {
    return dir > 0 ? "open" : "close";
}
const char* stepKey(StrokeStep step) {
    // Any step other than Leave and Travel is reported as "hold".
    return step == StrokeStep::Leave ? "leave" : step == StrokeStep::Travel ? "travel" : "hold";
}
const char* verdictKey(Verdict v) {
    // These are the keys used in the record and the JSON output; a value outside the enumeration
    // gives an empty key.
    switch (v) {
    case Verdict::Fits:
        return "fits";
    case Verdict::Tight:
        return "tight";
    case Verdict::Exceeded:
        return "exceeded";
    case Verdict::Off:
        return "off";
    case Verdict::Differs:
        return "differs";
    }
    return "";
}
// Which verdict of two is the worse, for the summary of a step.
int severity(Verdict v) {
    // Off ranks with Fits, and Differs with Tight. So in the summary an off limit never displaces
    // another verdict, and only Exceeded outranks a tight or differing one.
    switch (v) {
    case Verdict::Off:
    case Verdict::Fits:
        return 0;
    case Verdict::Differs:
    case Verdict::Tight:
        return 1;
    case Verdict::Exceeded:
        return 2;
    }
    return 0;
}
// "Открыть" or "Закрыть", the window's captions of the commands.
const char* commandCaption(int dir) {
    // Entry 0 of RemoteCommands serves any positive direction and entry 1 every other.
    return zdevice::RemoteCommands[dir > 0 ? 0 : 1].caption;
}
std::uint16_t commandOf(int dir) {
    return dir > 0 ? zdevice::CmdOpen : zdevice::CmdClose;
}
// Looks the word up in CommandNames for the record's "command" field; a word not listed there
// gives an empty name.
const char* commandKey(std::uint16_t value) {
    for (const CommandName& c : CommandNames)
        if (c.command->value == value)
            return c.name;
    return "";
}

// "20%" or "2s" (also "2" and the Cyrillic "2с"); nothing for any other text.
std::optional<zsession::LimitMargin> parseMargin(const std::string& text) {
    // A working copy: the suffix is cut from it and a decimal comma becomes a point before
    // conversion. For example, "12,5s" becomes 12.5 seconds and "20%" a fraction of 0.2; a bare
    // number such as "2" counts as seconds.
    std::string number = text;
    bool percent = false;
    // The text must be longer than the suffix, so "%" alone keeps it and is then refused by the
    // digit check. The Cyrillic suffix is compared byte for byte by its own size.
    for (const std::string suffix : {"%", "s", "с"}) {
        if (number.size() > suffix.size() &&
            number.compare(number.size() - suffix.size(), suffix.size(), suffix) == 0) {
            number.resize(number.size() - suffix.size());
            percent = suffix == "%";
            break;
        }
    }
    // Only digits, points and commas pass, which rules out signs, exponents and spaces. A text
    // like "1.2.3" passes here and is refused by the end check below.
    if (number.empty() || number.find_first_not_of("0123456789.,") != std::string::npos)
        return std::nullopt;
    std::replace(number.begin(), number.end(), ',', '.');
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // Anything strtod left unread, a NaN (which fails value >= 0) or a value above 1000 gives
    // nothing.
    if (*end != '\0' || !(value >= 0) || value > 1000)
        return std::nullopt;
    zsession::LimitMargin m;
    (percent ? m.fraction : m.seconds) = percent ? value / 100 : value;
    return m;
}

double rounded(double seconds) {
    // To the millisecond for printing and recording, e.g. 1.23456 becomes 1.235.
    return std::round(seconds * 1000) / 1000;
}

// One step as it was measured and judged.
struct StepResult {
    // The cycle counts from 1, and direction is 1 for open and -1 for close, as run passes them.
    // The limit is the step's setpoint as read from the mirrored registers when the step was
    // judged.
    int cycle;
    int direction;
    zsession::MeasuredStep measured;
    int limit;
    Verdict verdict;
};

class StrokeTest {
  public:
    // Keeps references to the link, the request and the record, so all three must outlive the
    // test. The unit's address is copied once for every record and JSON line.
    StrokeTest(UnitLink& link, bool json, const StrokeRequest& request, Record& record,
               std::optional<zsession::LimitMargin> margin)
        : m_link(link), m_json(json), m_request(request), m_record(record), m_margin(margin),
          m_address(link.target.address) {}

    // Runs the moves from `firstDir`; returns the exit status.
    int run(int firstDir);

  private:
    // Done means the probe saw the move end. Failed means the unit itself gave up, so no stop is
    // sent. BrokenOff means the tool ends the move and breakOff must send the stop, with m_why
    // set.
    enum class MoveEnd { Done, Failed, BrokenOff };

    // Seconds since construction; every sample time, deadline and the probe's timing use this one
    // scale.
    double now() const { return std::chrono::duration<double>(Clock::now() - m_origin).count(); }
    void lineGap();
    // One fast poll; true with `out` filled when the unit answered. A failure is counted; the
    // caller learns from lost() whether the line is gone.
    bool fastPoll(zsession::FastSample& out);
    bool lost() const { return m_lineLost; }
    int sendRecorded(std::uint16_t value, zsession::LinkStatus& status);
    MoveEnd move(int cycle, int dir);
    bool waitPause(double until);
    int param(int slot) const {
        return m_link.state.Regs[static_cast<std::size_t>(zdevice::SetpointSlots[slot].reg)];
    }
    double allowance(const zsession::StrokeProbe& probe, const zsession::FastSample& s) const;
    void report(const StepResult& r);
    // Sends the stop until the unit confirms it; prints and records the end; returns the exit
    // status.
    int breakOff(const std::string& why, const char* result);
    void summary(const char* result, const std::optional<std::string>& reason,
                 std::optional<bool> stopConfirmed);

    UnitLink& m_link;
    bool m_json;
    const StrokeRequest& m_request;
    Record& m_record;
    std::optional<zsession::LimitMargin> m_margin;
    int m_address;
    Clock::time_point m_origin = Clock::now();
    // The latest answered fast poll; run seeds it from the connection's poll and uses its time to
    // place the unit's pause after each move.
    zsession::FastSample m_last;
    // Unanswered polls since the last answer; reaching FailedPollLimit marks the line lost.
    int m_failedInRow = 0;
    bool m_lineLost = false;
    // Why the moves ended before their time.
    std::optional<std::string> m_why;
    // Counts full cycles only; a cycle broken off in its second move is not counted.
    int m_cyclesDone = 0;
    // Every reported step in order. summary groups them and takes the first entry's direction as
    // the first move's.
    std::vector<StepResult> m_results;
};

void StrokeTest::lineGap() {
    // Spun, not slept: a sleep of 2 ms can take a whole scheduler tick on some systems.
    const double until = now() + LineGapSeconds;
    while (now() < until)
        std::this_thread::yield();
}

bool StrokeTest::fastPoll(zsession::FastSample& out) {
    zlink::ModbusSession& s = m_link.session;
    // Taken before the request goes out. The sample's time is derived from it and the read
    // request's byte count, not from when the answer arrived.
    const double sent = now();
    const int r =
        zlink::ReadHoldingRegisters(s, s.hComm, zsession::FastPollFirst, zsession::FastPollCount);
    // Only a full answer of FastPollCount registers counts; a shorter one is handled as a failure.
    if (r == zsession::FastPollCount) {
        m_failedInRow = 0;
        out.at = zsession::TakenAt(sent, zsession::ReadRequestBytes);
        out.io = zlink::AnswerRegister(s, 0);
        out.detailed = zlink::AnswerRegister(s, 1);
        out.state = zlink::AnswerRegister(s, 2);
        out.abnormal = zlink::AnswerRegister(s, 3);
        // Mirrored into the shared poll state so it stays current with what the probe sees; m_last
        // keeps the whole sample for run's pause timing.
        auto& regs = m_link.state.Regs;
        regs[zdevice::RegIo] = out.io;
        regs[zdevice::RegValveStateDetailed] = out.detailed;
        regs[zdevice::RegValveStateShort] = out.state;
        regs[zdevice::RegAbnormal] = out.abnormal;
        m_last = out;
        return true;
    }
    // A negative result marks the line lost at once. Otherwise the counter is raised, and only
    // then, so the FailedPollLimit-th failure in a row also ends it. The reason goes to m_why for
    // breakOff.
    if (r < 0 || ++m_failedInRow >= zsession::FailedPollLimit) {
        m_lineLost = true;
        m_why = zsession::texts::LinkError(s.LastError, true);
    }
    return false;
}

int StrokeTest::sendRecorded(std::uint16_t value, zsession::LinkStatus& status) {
    // Every attempt is written to the record, confirmed or not, with the session's last error when
    // it failed. The status is handed back so breakOff can tell a port failure from a silent unit.
    status = zsession::SendCommand(m_link.session, value);
    const bool ok = status == zsession::LinkStatus::Done;
    m_record.write(
        "command", m_address,
        {{"command", commandKey(value)},
         {"confirmed", ok},
         {"error", ok ? nlohmann::json(nullptr) : nlohmann::json(m_link.session.LastError)}});
    return ok ? ExitDone : m_link.exitFor(status);
}

double StrokeTest::allowance(const zsession::StrokeProbe& probe,
                             const zsession::FastSample& s) const {
    const int dir = probe.direction();
    const auto limitOf = [&](StrokeStep step) {
        const int limit = param(zsession::StrokeSlot(step, dir));
        // A limit of 0 or less is replaced by the top of the first setpoint range, and either way
        // the grace is added. For example, a limit of 30 allows 35 seconds in the step.
        return (limit > 0 ? limit : zdevice::SetpointRanges[0].high) + StepGraceSeconds;
    };
    switch (probe.state()) {
    case MoveState::Commanded: {
        // The unit's detailed state shows it waiting out its pause, with the closing code shifted
        // by ClosingStepOffset. In that case the pause setpoint plus grace is allowed; otherwise
        // only StartGraceSeconds for the solenoid to come on.
        const bool waiting =
            s.detailed == zdevice::StepWaiting + (dir > 0 ? 0 : zdevice::ClosingStepOffset);
        return waiting ? param(zdevice::PauseSetpointSlot) + StepGraceSeconds : StartGraceSeconds;
    }
    case MoveState::Leaving:
        return limitOf(StrokeStep::Leave);
    case MoveState::Travelling:
        return limitOf(StrokeStep::Travel);
    case MoveState::HoldingOn:
        // The hold-on time is a set time, not a limit, so it is used as it stands, zero included,
        // plus the grace.
        return param(zsession::StrokeSlot(StrokeStep::HoldOn, dir)) + StepGraceSeconds;
    default:
        // Any other state gets no allowance. move returns on Done, Failed and Unexpected before it
        // asks.
        return 0;
    }
}

void StrokeTest::report(const StepResult& r) {
    // Stored first, for summary, then written to the record. It is then printed either as one JSON
    // line led by the unit's address or as a text line.
    m_results.push_back(r);
    const int slot = zsession::StrokeSlot(r.measured.step, r.direction);
    nlohmann::json fields = {{"cycle", r.cycle},
                             {"direction", directionKey(r.direction)},
                             {"step", stepKey(r.measured.step)},
                             {"seconds", rounded(r.measured.seconds)},
                             {"limit", r.limit},
                             {"verdict", verdictKey(r.verdict)}};
    if (r.measured.partial)
        fields["partial"] = true;
    m_record.write("stroke", m_address, fields);
    if (m_json) {
        nlohmann::json line = {{"unit", m_address}};
        line.update(fields);
        PrintJson(line);
        return;
    }
    std::string text =
        texts::CycleLabel(r.cycle) +
        texts::Stroke(DirectionCaption(r.direction), StepCaption(r.measured.step, r.direction),
                      Seconds(r.measured.seconds), zdevice::SetpointSlots[slot].caption, r.limit);
    // An off limit shows a note instead of any verdict. The room left below the limit is shown
    // only for limited steps that stayed within it, e.g. a limit of 30 with 24.5 measured shows
    // 5.5 seconds.
    if (r.verdict == Verdict::Off) {
        text += texts::LimitOff;
    } else {
        if (r.measured.step != StrokeStep::HoldOn && r.verdict != Verdict::Exceeded)
            text += texts::Margin(Seconds(r.limit - r.measured.seconds));
        text += texts::StepVerdictAfter(verdictKey(r.verdict));
    }
    if (r.measured.partial)
        text += texts::PartialAfter;
    std::cout << text << std::endl;
}

StrokeTest::MoveEnd StrokeTest::move(int cycle, int dir) {
    // The last sample before the command is the probe's starting point, against which it sees what
    // changes.
    const zsession::FastSample before = m_last;
    zsession::LinkStatus status{};
    // The send time, taken before the write, sets the probe's start through TakenAt with the
    // command request's length.
    const double sent = now();
    if (sendRecorded(commandOf(dir), status) != ExitDone) {
        // Whether the unit took it is unknown; breakOff makes sure it stands.
        m_why = std::string(texts::CommandNotTaken) + ": " + m_link.session.LastError;
        return MoveEnd::BrokenOff;
    }
    zsession::StrokeProbe probe(dir, zsession::TakenAt(sent, zsession::CommandRequestBytes),
                                before);
    // Local mode is watched only from feature level 3 up, as in refusal().
    probe.watchLocalMode(m_link.state.FeatureLevel >= 3);
    for (;;) {
        // A zero wait only checks for a stop request; once one was caught it returns false and the
        // move is broken off.
        if (!PollPause(0)) {
            m_why = texts::StopRequested;
            return MoveEnd::BrokenOff;
        }
        // Each fast poll follows the line's silence after the previous answer.
        lineGap();
        zsession::FastSample s;
        if (!fastPoll(s)) {
            // A lost line ends the move; a single missed answer is simply retried.
            if (lost())
                return MoveEnd::BrokenOff;
            continue;
        }
        // feed may finish several steps from one sample, and each is judged against its setpoint
        // as mirrored now. Hold-on goes to JudgeHoldOn; the others go to JudgeLimit, which also
        // gets whether the unit itself reported the limit exceeded.
        for (const zsession::MeasuredStep& m : probe.feed(s)) {
            const int slot = zsession::StrokeSlot(m.step, dir);
            const int limit = param(slot);
            const Verdict v = m.step == StrokeStep::HoldOn
                                  ? zsession::JudgeHoldOn(m.seconds, limit)
                                  : zsession::JudgeLimit(m.seconds, limit, m.unitExceeded);
            report({cycle, dir, m, limit, v});
        }
        switch (probe.state()) {
        case MoveState::Done:
            return MoveEnd::Done;
        case MoveState::Failed: {
            std::string raised;
            // The captions of the abnormal bits the probe saw raised, joined by commas, complete
            // the reason.
            for (const zdevice::BitIndication& b : zdevice::AbnormalIndications)
                if (probe.raisedAbnormal() & (1u << b.bit))
                    raised += (raised.empty() ? "" : ", ") + std::string(b.caption);
            m_why = texts::UnitGaveUp + raised;
            return MoveEnd::Failed;
        }
        case MoveState::Unexpected:
            switch (probe.surprise()) {
            case zsession::Surprise::OtherSolenoid:
                m_why = texts::OtherSolenoidOn;
                break;
            case zsession::Surprise::LocalMode:
                m_why = texts::LocalModeOn;
                break;
            case zsession::Surprise::BackOnStart:
                m_why = texts::BackOnStartSwitch;
                break;
            case zsession::Surprise::LeftTarget:
                m_why = texts::LeftTargetSwitch;
                break;
            case zsession::Surprise::SolenoidOff:
            // A state of Unexpected with no surprise recorded is reported like the solenoid going
            // off on the way.
            case zsession::Surprise::None:
                m_why = texts::SolenoidOffOnTheWay;
                break;
            }
            return MoveEnd::BrokenOff;
        default:
            break;
        }
        // The time spent in the current state, measured between sample times, is checked against
        // allowance(). A command that never started a move and a step that ran too long get
        // different reasons.
        if (s.at - probe.stateSince() > allowance(probe, s)) {
            m_why =
                probe.state() == MoveState::Commanded ? texts::MoveNotStarted : texts::StepTooLong;
            return MoveEnd::BrokenOff;
        }
    }
}

// Polls as the window does until `until`, watching that the valve stays put.
bool StrokeTest::waitPause(double until) {
    // Each wait is the poll period, or less when the end is nearer, and never negative. With 0.15
    // s left and a longer period, it waits 150 ms.
    while (now() < until) {
        const int ms = static_cast<int>(std::min(static_cast<double>(zsession::PollPeriodMs),
                                                 std::max(0.0, (until - now()) * 1000)));
        if (!PollPause(ms)) {
            m_why = texts::StopRequested;
            return false;
        }
        zsession::FastSample s;
        if (!fastPoll(s)) {
            if (lost())
                return false;
            continue;
        }
        // Either solenoid coming on while the unit should be pausing is no command of the tool, so
        // the test ends.
        if (s.io & (zdevice::IoOpenSolenoid | zdevice::IoCloseSolenoid)) {
            m_why = texts::StartedByItself;
            return false;
        }
    }
    return true;
}

int StrokeTest::breakOff(const std::string& why, const char* result) {
    std::cerr << texts::StrokeBrokenOff(why) << std::endl;
    // Up to StopDeadlineSeconds in all for sending stops and watching for the solenoids.
    const double deadline = now() + StopDeadlineSeconds;
    bool confirmed = false;
    while (!confirmed && now() < deadline) {
        zsession::LinkStatus status{};
        if (sendRecorded(zdevice::CmdStop, status) == ExitDone) {
            // Answered; now the solenoids have to be seen off.
            const double seeUntil = std::min(deadline, now() + 0.5);
            while (now() < seeUntil) {
                lineGap();
                zsession::FastSample s;
                // A sample with neither solenoid bit set confirms the stop. If none comes within
                // half a second, the outer loop sends the stop again.
                if (fastPoll(s) && !(s.io & (zdevice::IoOpenSolenoid | zdevice::IoCloseSolenoid))) {
                    confirmed = true;
                    break;
                }
            }
        } else {
            // A short pause before the next try. After a port failure the port is also closed and
            // opened again.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (status == zsession::LinkStatus::PortFailed) {
                // An adapter pulled out and put back is found again by the port's name.
                zsession::ClosePort(m_link.session);
                m_link.session.hComm = zsession::OpenPort(m_link.session, m_link.target.port);
            }
        }
    }
    std::cerr << (confirmed ? texts::StopConfirmedSaid
                            : texts::StopNotConfirmedSaid(StopDeadlineSeconds))
              << std::endl;
    summary(result, why, confirmed);
    // A confirmed stop ends with ExitNoUnit and an unconfirmed one with ExitPortFailed; summary is
    // told the confirmation either way.
    return confirmed ? ExitNoUnit : ExitPortFailed;
}

void StrokeTest::summary(const char* result, const std::optional<std::string>& reason,
                         std::optional<bool> stopConfirmed) {
    // Empty optionals become JSON null in the record and the summary.
    const auto orNull = [](const auto& v) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    m_record.write("stroke_end", m_address,
                   {{"cycles", m_cyclesDone},
                    {"result", result},
                    {"reason", orNull(reason)},
                    {"stop_confirmed", orNull(stopConfirmed)}});

    // Per step: the longest time (full steps only for suggestions) and the worst verdict.
    struct Step {
        double longest = 0;
        // longestFull stays -1 while only partial steps were seen, which keeps that step out of
        // the suggestions.
        double longestFull = -1;
        int limit = 0;
        Verdict verdict = Verdict::Fits;
        int count = 0;
    };
    // By move (the first one first) and step, as they came.
    std::map<std::pair<int, int>, Step> steps;
    // The first key part is 0 for the direction of the first reported step and 1 for the other;
    // the second is the step's enumeration value. keyOf and dirOf are only called while m_results
    // has entries, so front() exists.
    const auto keyOf = [&](const StepResult& r) {
        return std::make_pair(r.direction == m_results.front().direction ? 0 : 1,
                              static_cast<int>(r.measured.step));
    };
    const auto dirOf = [&](const std::pair<int, int>& key) {
        return key.first == 0 ? m_results.front().direction : -m_results.front().direction;
    };
    for (const StepResult& r : m_results) {
        Step& s = steps[keyOf(r)];
        // The first result sets the verdict whatever it is. Later ones replace it only when
        // strictly more severe, so an Exceeded anywhere wins.
        if (s.count == 0 || severity(r.verdict) > severity(s.verdict))
            s.verdict = r.verdict;
        ++s.count;
        s.longest = std::max(s.longest, r.measured.seconds);
        if (!r.measured.partial)
            s.longestFull = std::max(s.longestFull, r.measured.seconds);
        // The limit shown is the one read for the last step of its kind.
        s.limit = r.limit;
    }
    std::map<int, int> suggested; // slot -> limit
    // Only with a margin, and only for leave and travel steps measured at least once in full. The
    // map by slot keeps one suggestion per setpoint, in slot order.
    if (m_margin)
        for (const auto& [key, s] : steps) {
            const auto step = static_cast<StrokeStep>(key.second);
            const int slot = zsession::StrokeSlot(step, dirOf(key));
            if (step != StrokeStep::HoldOn && s.longestFull >= 0)
                suggested[slot] = zsession::SuggestLimit(s.longestFull, *m_margin, slot);
        }

    if (m_json) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [key, s] : steps) {
            const int dir = dirOf(key);
            const auto step = static_cast<StrokeStep>(key.second);
            list.push_back({{"direction", directionKey(dir)},
                            {"step", stepKey(step)},
                            {"count", s.count},
                            {"longest", rounded(s.longest)},
                            {"limit", s.limit},
                            {"verdict", verdictKey(s.verdict)}});
        }
        nlohmann::json doc = {{"unit", m_address},
                              {"summary", true},
                              {"cycles", m_cyclesDone},
                              {"cycles_planned", m_request.cycles},
                              {"result", result},
                              {"reason", orNull(reason)},
                              {"stop_confirmed", orNull(stopConfirmed)},
                              {"steps", list}};
        if (m_margin) {
            nlohmann::json s = nlohmann::json::object();
            for (const auto& [slot, limit] : suggested)
                s[NameOfSlot(slot)] = limit;
            doc["suggest"] = s;
        }
        PrintJson(doc);
        return;
    }
    std::cout << texts::StrokeSummary(m_cyclesDone, m_request.cycles) << "\n";
    for (const auto& [key, s] : steps) {
        const int dir = dirOf(key);
        const auto step = static_cast<StrokeStep>(key.second);
        std::cout << texts::StrokeStepSummary(DirectionCaption(dir), StepCaption(step, dir),
                                              Seconds(s.longest), s.limit)
                  << "\n";
    }
    if (!suggested.empty()) {
        std::cout << texts::SuggestHeading(m_request.suggest) << "\n";
        // The whole command, the port included, ready to be copied.
        std::string port = m_link.target.port;
        if (port.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789/._-:\\") != std::string::npos)
            port = "\"" + port + "\"";
        std::string command = "zrt1ctl set --port " + port + " -a " + std::to_string(m_address);
        for (const auto& [slot, limit] : suggested) {
            // Each suggestion is listed with its caption and goes into the command as NAME=VALUE,
            // named by NameOfSlot.
            std::cout << "  " << zdevice::SetpointSlots[slot].caption << " " << limit << " с\n";
            command += " " + std::string(NameOfSlot(slot)) + "=" + std::to_string(limit);
        }
        std::cout << texts::SuggestHowToWrite << command << "\n";
    }
    std::cout << std::flush;
}

int StrokeTest::run(int firstDir) {
    // The first move's starting sample comes from the poll made when connecting, stamped now.
    m_last = {
        now(), m_link.state.Regs[zdevice::RegIo], m_link.state.Regs[zdevice::RegValveStateDetailed],
        m_link.state.Regs[zdevice::RegValveStateShort], m_link.state.Regs[zdevice::RegAbnormal]};
    if (!m_json)
        std::cout << texts::StrokeStarted << std::endl;
    // Zero means there is no pause to wait before the very first move.
    double pauseUntil = 0;
    for (int cycle = 1; cycle <= m_request.cycles; ++cycle) {
        // Each cycle is two moves: firstDir, then the opposite way.
        for (int dir : {firstDir, -firstDir}) {
            // A pause broken by a stop request ends as "stopped", anything else as "failed"; both
            // send the stop through breakOff.
            if (pauseUntil > 0 && !waitPause(pauseUntil))
                return breakOff(*m_why, m_why == texts::StopRequested ? "stopped" : "failed");
            const MoveEnd end = move(cycle, dir);
            // When the unit itself gave up, no stop is sent. The reason and a reset hint are
            // printed, the summary has no stop confirmation, and the exit is ExitNoUnit.
            if (end == MoveEnd::Failed) {
                std::cerr << texts::StrokeBrokenOff(*m_why) << "\n"
                          << texts::ResetHint << std::endl;
                summary("failed", m_why, std::nullopt);
                return ExitNoUnit;
            }
            if (end == MoveEnd::BrokenOff)
                return breakOff(*m_why, m_why == texts::StopRequested ? "stopped" : "failed");
            // The unit's own pause after a command runs from the end of the move.
            pauseUntil = m_last.at + param(zdevice::PauseSetpointSlot) + PauseRoomSeconds;
        }
        // Reached only when both moves of the cycle ended Done.
        ++m_cyclesDone;
    }
    summary("ok", std::nullopt, std::nullopt);
    return ExitDone;
}

// Why the unit cannot be moved by the test, or nothing when it can.
std::optional<std::string> refusal(const zsession::PollState& state) {
    // Checked in order: local control (only from feature level 3), lit block reasons, then a move
    // already under way. The first that applies is the reason.
    const auto& regs = state.Regs;
    if (state.FeatureLevel >= 3 && (regs[zdevice::RegIo] & zdevice::IoLocalControl))
        return std::string(texts::LocalModeRefusal) + " (" + zdevice::IoIndications[15].caption +
               ")";
    const zsession::StatusView view = zsession::ViewStatus(regs, state.FeatureLevel);
    std::string blocking;
    for (const zsession::GroupView& g : view.groups) {
        if (g.table->reg != zdevice::RegBlockReasons)
            continue;
        for (const zsession::IndicationView& i : g.indications) {
            const unsigned bit = 1u << i.entry->bit;
            // Unlit reasons and the BlkOpen and BlkClosed bits do not refuse the test.
            if (!i.lit || bit == zdevice::BlkOpen || bit == zdevice::BlkClosed)
                continue;
            blocking += (blocking.empty() ? "" : ", ") + std::string(i.entry->caption);
        }
    }
    if (!blocking.empty())
        return std::string(texts::BlockedRefusal) + ": " + blocking;
    const std::uint16_t code = regs[zdevice::RegValveStateShort];
    // Only the opening and closing states refuse; any other state is left to RunStrokeTest's
    // position check.
    if (code == zdevice::StateOpening || code == zdevice::StateClosing)
        return std::string(texts::MovingRefusal) + " (" + ValveStateText(2, code) + ")";
    return std::nullopt;
}

} // namespace

int RunStrokeTest(const Target& target, bool json, const StrokeRequest& request) {
    // The margin is parsed before the port is opened, so a bad one ends with ExitBadUsage without
    // touching the line.
    std::optional<zsession::LimitMargin> margin;
    if (!request.suggest.empty()) {
        margin = parseMargin(request.suggest);
        if (!margin) {
            std::cerr << texts::BadMargin(request.suggest) << "\n";
            return ExitBadUsage;
        }
    }
    // Installed before connecting, so a stop signal can be caught from the first poll on.
    CatchStopSignals();
    UnitLink link(target);
    if (int r = link.connect(); r != ExitDone)
        return r;

    // The record tells what was done to the unit: nothing is done without --yes.
    Record record;
    // A record file that cannot be opened ends the command before anything is sent to the unit.
    if (request.yes) {
        if (!record.open(request.recordFile))
            return ExitBadUsage;
        record.session("stroke-test", target.port);
        record.unit(target.address, link.state);
    }
    // Every refusal is printed to standard error and recorded as an end with no cycles, then exits
    // with ExitNoUnit.
    const auto refuse = [&](const std::string& why) {
        std::cerr << why << std::endl;
        record.write(
            "stroke_end", target.address,
            {{"cycles", 0}, {"result", "failed"}, {"reason", why}, {"stop_confirmed", nullptr}});
        return ExitNoUnit;
    };
    if (const auto why = refusal(link.state))
        return refuse(texts::StrokeRefused + *why);

    const std::uint16_t state = link.state.Regs[zdevice::RegValveStateShort];
    int firstDir = request.first == "open" ? 1 : request.first == "close" ? -1 : 0;
    // A valve on its closed switch opens first and one on its open switch closes first; any other
    // state gives no direction.
    const int fromSwitch = state == zdevice::StateClosed ? 1 : state == zdevice::StateOpen ? -1 : 0;
    // With no requested first move and no known position, there is nothing to start from.
    if (firstDir == 0 && fromSwitch == 0)
        return refuse(texts::PositionUnknown(ValveStateText(2, state)));
    // A requested first move toward the position the valve already holds is refused, e.g. "open"
    // on an open valve.
    if (firstDir != 0 && fromSwitch != 0 && firstDir != fromSwitch)
        return refuse(
            texts::FirstMoveGoesNowhere(ValveStateText(2, state), commandCaption(fromSwitch)));
    if (firstDir == 0)
        firstDir = fromSwitch;

    // Without --yes only the plan is shown, and the exit is ExitBadUsage. In JSON it is a list of
    // twice the cycle count of moves; as text it is the plan with the current setpoints.
    if (!request.yes) {
        if (json) {
            nlohmann::json moves = nlohmann::json::array();
            for (int c = 0; c < request.cycles; ++c)
                for (int dir : {firstDir, -firstDir})
                    moves.push_back(directionKey(dir));
            PrintJson({{"unit", target.address},
                       {"plan", moves},
                       {"valve_state", ValveStateJson(2, state)},
                       {"confirmed", false}});
        } else {
            std::cout << texts::UnitHeading(target.address, link.state.FeatureLevel) << ". "
                      << texts::ValveState << ValveStateText(2, state) << "\n"
                      << texts::StrokePlan(commandCaption(firstDir), commandCaption(-firstDir),
                                           request.cycles)
                      << "\n"
                      << texts::StrokePlanLimits << "\n";
            for (int slot = 0; slot <= 6; ++slot)
                std::cout
                    << "  " << zdevice::SetpointSlots[slot].caption << " "
                    << link.state.Regs[static_cast<std::size_t>(zdevice::SetpointSlots[slot].reg)]
                    << "\n";
            std::cout << texts::ConfirmWithYes << std::endl;
        }
        return ExitBadUsage;
    }
    if (!json)
        std::cout << texts::UnitHeading(target.address, link.state.FeatureLevel) << ". "
                  << texts::ValveState << ValveStateText(2, state) << std::endl;
    StrokeTest test(link, json, request, record, margin);
    return test.run(firstDir);
}

} // namespace zcli
