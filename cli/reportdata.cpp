/*
 * Turns record lines into a per-unit report model, judges each unit, and converts that model to
 * and from its JSON form. BuildReport gives each line the session its file last opened, sorts all
 * lines by time, and feeds them to a Builder, whose finish runs JudgeUnit on every unit. Fields is
 * the shared reader for both directions: it returns defaults for bad fields and keeps the name of
 * the first one. ReportJson writes the model; ReportFromJson and readUnit read it back and judge
 * each unit again, so verdicts and grounds are always recomputed, never taken from the input.
 */
#include "cli/reportdata.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "cli/clitexts.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/reporttexts.h"
#include "device/address.h"
#include "device/dipword.h"
#include "device/firmware.h"
#include "device/indications.h"
#include "device/registers.h"
#include "device/setpoints.h"
#include "device/valvestates.h"

namespace zcli {
namespace {

using nlohmann::json;

// Reads the fields of one object, remembering the first that is missing or of the wrong type.
// "opt" readers take an absent field or null as "none".
class Fields {
  public:
    // Holds a reference to the object, so a Fields must not outlive the JSON it reads.
    explicit Fields(const json& doc) : m_doc(doc) {}

    const std::string& failed() const { return m_failed; }
    bool ok() const { return m_failed.empty(); }

    // Each reader returns a neutral value on failure (empty, 0, false), so callers can build a
    // whole struct first and check ok once at the end.
    std::string text(const char* key) {
        const json* v = find(key);
        if (v && v->is_string())
            return v->get<std::string>();
        fail(key);
        return {};
    }
    // Absent or null gives the empty string, which nullable turns back into null when the model is
    // written out.
    std::string optText(const char* key) {
        const json* v = find(key);
        if (!v || v->is_null())
            return {};
        if (v->is_string())
            return v->get<std::string>();
        fail(key);
        return {};
    }
    long long integer(const char* key) {
        const json* v = find(key);
        if (v && v->is_number_integer())
            return v->get<long long>();
        fail(key);
        return 0;
    }
    // A present value goes through integer, so a non-null value of the wrong type still fails.
    std::optional<long long> optInteger(const char* key) {
        const json* v = find(key);
        if (!v || v->is_null())
            return std::nullopt;
        return integer(key);
    }
    // Any JSON number is accepted, integers included, and read as double.
    double number(const char* key) {
        const json* v = find(key);
        if (v && v->is_number())
            return v->get<double>();
        fail(key);
        return 0;
    }
    std::optional<double> optNumber(const char* key) {
        const json* v = find(key);
        if (!v || v->is_null())
            return std::nullopt;
        return number(key);
    }
    bool boolean(const char* key) {
        const json* v = find(key);
        if (v && v->is_boolean())
            return v->get<bool>();
        fail(key);
        return false;
    }
    std::optional<bool> optBoolean(const char* key) {
        const json* v = find(key);
        if (!v || v->is_null())
            return std::nullopt;
        return boolean(key);
    }
    // {name: whole number}
    ParameterMap values(const char* key) {
        // Stops at the first non-integer value and returns what it has read so far, with the key
        // marked failed.
        ParameterMap out;
        const json* v = find(key);
        if (!v || !v->is_object()) {
            fail(key);
            return out;
        }
        for (const auto& [name, value] : v->items()) {
            if (!value.is_number_integer()) {
                fail(key);
                return out;
            }
            out[name] = value.get<long long>();
        }
        return out;
    }
    // An array field; empty (and failed) when it is not one.
    const json& array(const char* key) {
        // The static empty array lets a failed lookup still return a reference that the caller's
        // range loop can iterate without doing anything.
        static const json empty = json::array();
        const json* v = find(key);
        if (v && v->is_array())
            return *v;
        fail(key);
        return empty;
    }
    // A field that is one of `choices`.
    std::string oneOf(const char* key, std::initializer_list<const char*> choices) {
        // A missing or non-string field already fails in text; an unknown word fails here. The
        // text is returned either way, and callers throw it away once ok is false.
        const std::string s = text(key);
        for (const char* c : choices)
            if (s == c)
                return s;
        fail(key);
        return s;
    }
    // Only the first failure is kept, so the error names the earliest bad field in the order the
    // caller read them.
    void fail(const char* key) {
        if (m_failed.empty())
            m_failed = key;
    }

  private:
    // A non-object document makes every lookup miss, so every reader fails on it.
    const json* find(const char* key) const {
        if (!m_doc.is_object())
            return nullptr;
        const auto it = m_doc.find(key);
        return it == m_doc.end() ? nullptr : &*it;
    }

    // A reference, not a copy: Fields never changes the document.
    const json& m_doc;
    std::string m_failed;
};

// Empty text is written as null; readers using optText turn null back into empty text, so the two
// round-trip.
json nullable(const std::string& s) {
    return s.empty() ? json(nullptr) : json(s);
}
// An empty optional is written as null, matching what the opt readers accept.
template <typename T> json nullable(const std::optional<T>& v) {
    return v ? json(*v) : json(nullptr);
}

// --- the indications that count as faults --------------------------------------------------

// The blocking reasons that only say where the valve stands or goes: not faults.
constexpr std::uint16_t PositionReasons = zdevice::BlkOpening | zdevice::BlkSelectedForOpening |
                                          zdevice::BlkClosing | zdevice::BlkSelectedForClosing |
                                          zdevice::BlkOpen | zdevice::BlkClosed;

// Whether an indication that came on, named by its group heading and caption, is a fault: any
// abnormal situation, and any blocking reason but the valve's own position and motion.
bool isFault(const std::string& heading, const std::string& caption) {
    // Every indication under the abnormal-situation heading counts as a fault.
    if (heading == Heading(zdevice::AbnormalTable.heading))
        return true;
    if (heading != Heading(zdevice::BlockReasonTable.heading))
        return false;
    // A blocking reason matched by caption is a fault unless its bit is one of the six position
    // and motion bits.
    for (const zdevice::BitIndication& b : zdevice::BlockReasonTable)
        if (caption == b.caption)
            return (PositionReasons & (1u << b.bit)) == 0;
    // A caption that is not in the table counts as a fault.
    return true;
}

// Repeats are merged by kind, group and text. Because lines arrive in time order, first keeps the
// earliest time, last the latest, and count the number of times seen.
void addFault(UnitReport& u, const std::string& kind, const std::string& group,
              const std::string& text, const std::string& time) {
    for (FaultSeen& f : u.faults)
        if (f.kind == kind && f.group == group && f.text == text) {
            ++f.count;
            f.last = time;
            return;
        }
    u.faults.push_back({kind, group, text, time, time, 1});
}

// --- records into the model -----------------------------------------------------------------

constexpr std::initializer_list<const char*> Directions = {"open", "close"};
constexpr std::initializer_list<const char*> StepVerdictKeys = {"fits", "tight", "exceeded", "off",
                                                                "differs"};
constexpr std::initializer_list<const char*> StrokeResults = {"ok", "stopped", "failed"};

// Collects the units while lines are fed to take in time order; finish must be called once at the
// end to judge them and hand them to the output.
class Builder {
  public:
    explicit Builder(ReportData& out) : m_out(out) {}

    // One record line; false with the name of the bad field in `field`.
    bool take(const RecordLine& r, int session, std::string& field);
    void finish();

  private:
    // Creates the unit on first use. The map keeps units sorted by address, so finish hands them
    // over in that order.
    UnitReport& unit(int address) {
        UnitReport& u = m_units[address];
        u.address = address;
        return u;
    }
    // Returns the stroke test still open for this session and unit, or opens a new one starting at
    // `time`; a stroke_end arriving with no open test opens an empty one for itself.
    StrokeTest& openTest(UnitReport& u, int session, const std::string& time) {
        const auto key = std::make_pair(session, u.address);
        const auto it = m_openTests.find(key);
        if (it != m_openTests.end())
            return u.strokeTests[it->second];
        // An index is stored rather than a reference, because later push_backs can move the
        // vector's elements.
        m_openTests[key] = u.strokeTests.size();
        u.strokeTests.push_back({time, {}, std::nullopt});
        return u.strokeTests.back();
    }

    ReportData& m_out;
    // Keyed by address; holds the units until finish moves them out.
    std::map<int, UnitReport> m_units;
    // Lines that came before any session in their file share session -1.
    std::map<std::pair<int, int>, std::size_t> m_openTests; // (session, unit) -> test
};

bool Builder::take(const RecordLine& r, int session, std::string& field) {
    // ReadRecordLines has already checked that kind and time exist and are strings, so these
    // lookups cannot throw for lines that came through it.
    const std::string kind = r.doc["kind"].get<std::string>();
    const std::string time = r.doc["time"].get<std::string>();
    Fields f(r.doc);
    if (kind == "session") {
        // The session itself was opened by the caller; only its fields are checked here.
        m_out.sessions[static_cast<std::size_t>(session)].command = f.text("command");
        m_out.sessions[static_cast<std::size_t>(session)].port = f.text("port");
        m_out.sessions[static_cast<std::size_t>(session)].program = f.text("program");
        field = f.failed();
        return f.ok();
    }
    static const std::set<std::string> unitKinds = {"identity", "parameters", "write", "command",
                                                    "change",   "lost",       "found", "health",
                                                    "stroke",   "stroke_end"};
    // Unknown kinds are accepted without checking, so records from a newer writer still give a
    // report.
    if (!unitKinds.count(kind))
        return true; // a kind of a later program: passed over
    // Every unit kind needs a valid unit address. Lines with no "unit" (lost or found about the
    // port itself) therefore fail here.
    const long long address = f.integer("unit");
    if (!f.ok() || !zdevice::IsUnitAddress(address)) {
        field = "unit";
        return false;
    }
    UnitReport& u = unit(static_cast<int>(address));

    if (kind == "identity") {
        const int firmware = static_cast<int>(f.integer("firmware"));
        // -1 stands for "no dip object", which the range check below then rejects.
        long long word = -1;
        if (r.doc.contains("dip")) {
            Fields dip(r.doc["dip"]);
            word = dip.integer("word");
        }
        if (word < 0 || word > 0xFFFF)
            f.fail("dip");
        // Firmware and DIP word are set together, and the latest valid identity line wins.
        if (f.ok()) {
            u.firmware = firmware;
            u.dipWord = static_cast<std::uint16_t>(word);
        }
    } else if (kind == "parameters") {
        // "when" is only checked for being text; which read a line is comes from its time order,
        // not from this field.
        f.text("when");
        ParameterRead read{time, f.values("values")};
        if (f.ok()) {
            // The earliest read becomes "before"; every later read replaces "after", so with a
            // single read both hold the same values.
            if (!u.before)
                u.before = read;
            u.after = read;
        }
    } else if (kind == "write") {
        ParameterWrite w{time, f.values("values"), f.boolean("confirmed"), f.optText("error")};
        if (f.ok())
            u.writes.push_back(w);
    } else if (kind == "command") {
        CommandSend c{time, f.text("command"), f.boolean("confirmed"), f.optText("error")};
        if (f.ok())
            u.commands.push_back(c);
    } else if (kind == "change") {
        // Only indication events can become faults; valve state and counter changes are checked
        // for nothing beyond "event".
        if (f.text("event") == "indication") {
            const std::string heading = f.text("heading");
            const std::string caption = f.text("caption");
            // Heading and caption are read before "on", so they are checked even for an indication
            // that went off.
            if (f.boolean("on") && f.ok() && isFault(heading, caption))
                addFault(u, "indication", heading, caption, time);
        }
    } else if (kind == "lost") {
        // A missing or null reason is allowed and becomes empty text.
        const std::string reason = f.optText("reason");
        if (f.ok())
            addFault(u, "lost", "", reason, time);
    } else if (kind == "found") {
        // Found events become fault entries with no group or text, so all of a unit's found events
        // merge into one entry with a count.
        addFault(u, "found", "", "", time);
    } else if (kind == "health") {
        LineHealth h{time,
                     f.integer("exchanges"),
                     f.integer("timeouts"),
                     f.integer("bad_crc"),
                     f.integer("wrong_shape"),
                     f.optNumber("median_ms"),
                     f.optNumber("max_ms")};
        if (f.ok())
            u.health.push_back(h);
    } else if (kind == "stroke") {
        // Each field is read even after an earlier one fails; the step is kept only when all of
        // them are valid.
        StrokeStep s;
        s.time = time;
        s.cycle = static_cast<int>(f.integer("cycle"));
        s.direction = f.oneOf("direction", Directions);
        // "hold_on" is how watch names the hold-on.
        s.step = f.oneOf("step", {"leave", "travel", "hold", "hold_on"});
        // Both names end up as "hold", so captions and judging deal with one spelling.
        if (s.step == "hold_on")
            s.step = "hold";
        s.seconds = f.number("seconds");
        s.limit = f.optInteger("limit");
        s.verdict = f.oneOf("verdict", StepVerdictKeys);
        s.partial = f.optBoolean("partial").value_or(false);
        if (f.ok())
            openTest(u, session, time).steps.push_back(s);
    } else if (kind == "stroke_end") {
        StrokeEnd e{time, static_cast<int>(f.integer("cycles")), f.oneOf("result", StrokeResults),
                    f.optText("reason"), f.optBoolean("stop_confirmed")};
        if (f.ok()) {
            // The end closes the test; removing the key makes the next stroke line in this session
            // start a new test.
            openTest(u, session, time).end = e;
            m_openTests.erase({session, u.address});
        }
    }
    field = f.failed();
    return f.ok();
}

void Builder::finish() {
    // Units are judged here, after every line has been taken, because judging compares times
    // across all of a unit's writes and tests.
    for (auto& [address, u] : m_units) {
        JudgeUnit(u);
        m_out.units.push_back(std::move(u));
    }
}

// --- judging --------------------------------------------------------------------------------

struct Ground {
    // Only Unfit and Remarks are ever used for a ground.
    Verdict severity; // Unfit or Remarks
    std::string text;
};

void judgeStrokeTest(const StrokeTest& t, std::vector<Ground>& g) {
    for (const StrokeStep& s : t.steps) {
        // "exceeded" and "differs" make a step unfit, "tight" gives a remark, and "fits" and "off"
        // give no ground.
        const bool unfit = s.verdict == "exceeded" || s.verdict == "differs";
        if (!unfit && s.verdict != "tight")
            continue;
        g.push_back({unfit ? Verdict::Unfit : Verdict::Remarks,
                     reporttexts::GroundStep(DirectionCaption(s.direction),
                                             StepCaption(s.step, s.direction),
                                             StepVerdictCaption(s.verdict), Seconds(s.seconds),
                                             s.limit ? std::to_string(*s.limit) : "?")});
    }
    // A test that was never ended gives a remark, and its result is not looked at.
    if (!t.end) {
        g.push_back({Verdict::Remarks, reporttexts::GroundNoStrokeEnd});
        return;
    }
    if (t.end->result == "failed")
        g.push_back({Verdict::Unfit, reporttexts::GroundStrokeFailed(t.end->reason)});
    else if (t.end->result == "stopped")
        g.push_back({Verdict::Remarks, reporttexts::GroundStrokeStopped(t.end->reason)});
    // Compares the optional with false: an absent value (no stop was needed) is not equal to
    // false, so only an explicit unconfirmed stop is unfit.
    if (t.end->stopConfirmed == false)
        g.push_back({Verdict::Unfit, reporttexts::GroundStopNotConfirmed});
}

// Unparsable text counts as time 0, so it sorts before every real time.
long long timeMs(const std::string& t) {
    return RecordTimeMs(t).value_or(0);
}

// The last moment a stroke test was seen.
long long testEndMs(const StrokeTest& t) {
    // Starts from the test's start and takes the latest of its steps and its end.
    long long last = timeMs(t.start);
    for (const StrokeStep& s : t.steps)
        last = std::max(last, timeMs(s.time));
    if (t.end)
        last = std::max(last, timeMs(t.end->time));
    return last;
}

} // namespace

// --- captions -----------------------------------------------------------------------------------

std::string DirectionCaption(const std::string& direction) {
    // Unknown directions are returned as given.
    if (direction == "open")
        return zdevice::ValveState2Entries[zdevice::StateOpening].caption;
    if (direction == "close")
        return zdevice::ValveState2Entries[zdevice::StateClosing].caption;
    return direction;
}

std::string StepCaption(const std::string& step, const std::string& direction) {
    // A step name with no code, or a direction other than open or close, falls back to the raw
    // step text.
    int code = step == "leave"    ? zdevice::StepLeaveSwitch
               : step == "travel" ? zdevice::StepTravel
               : step == "hold"   ? zdevice::StepHoldOn
                                  : 0;
    if (code == 0 || (direction != "open" && direction != "close"))
        return step;
    // Closing steps sit at a fixed offset above the opening ones in the state table.
    if (direction == "close")
        code += zdevice::ClosingStepOffset;
    return zdevice::ValveState1Entries[zdevice::ValveState1Entry(static_cast<std::uint16_t>(code))]
        .caption;
}

std::string StepVerdictCaption(const std::string& verdict) {
    return texts::StepVerdictWord(verdict);
}

// The switch lists each enumerator with no default, so compilers can warn when a new verdict is
// added; Untested falls through to the return after it.
const char* VerdictKey(Verdict v) {
    switch (v) {
    case Verdict::Fit:
        return "fit";
    case Verdict::Remarks:
        return "remarks";
    case Verdict::Unfit:
        return "unfit";
    case Verdict::Untested:
        break;
    }
    return "untested";
}

const char* VerdictText(Verdict v) {
    switch (v) {
    case Verdict::Fit:
        return reporttexts::VerdictFit;
    case Verdict::Remarks:
        return reporttexts::VerdictRemarks;
    case Verdict::Unfit:
        return reporttexts::VerdictUnfit;
    case Verdict::Untested:
        break;
    }
    return reporttexts::VerdictUntested;
}

// Collects grounds, each with a severity, and then derives the verdict from them. Only one stroke
// test is judged in full; everything else about the unit adds remarks. A unit with no judged test
// is Untested, whatever its other grounds.
void JudgeUnit(UnitReport& u) {
    std::vector<Ground> g;
    // The latest test that measured a step or left a stop unconfirmed; a later attempt that
    // measured nothing (refused to start) is told as a remark.
    std::size_t judgedAt = u.strokeTests.size(); // none
    // The last qualifying test wins. For example, with tests [steps, steps, refused], index 1 is
    // judged and the refused test at index 2 is only listed below.
    for (std::size_t i = 0; i < u.strokeTests.size(); ++i) {
        const StrokeTest& t = u.strokeTests[i];
        if (!t.steps.empty() || (t.end && t.end->stopConfirmed == false))
            judgedAt = i;
    }
    const StrokeTest* judged = judgedAt < u.strokeTests.size() ? &u.strokeTests[judgedAt] : nullptr;
    // With no judged test, every failed test is listed as a remark; otherwise only those after the
    // judged one are.
    for (std::size_t i = judged ? judgedAt + 1 : 0; i < u.strokeTests.size(); ++i) {
        const StrokeTest& t = u.strokeTests[i];
        if (t.end && t.end->result == "failed")
            g.push_back({Verdict::Remarks, reporttexts::GroundStrokeFailed(t.end->reason)});
    }
    if (judged) {
        const StrokeTest& latest = *judged;
        judgeStrokeTest(latest, g);
        // Confirmed writes after the judged test ended mean the unit now runs with settings the
        // test did not cover; this is noted once, however many such writes there are.
        const long long testEnd = testEndMs(latest);
        for (const ParameterWrite& w : u.writes)
            if (w.confirmed && timeMs(w.time) > testEnd) {
                g.push_back({Verdict::Remarks, reporttexts::GroundWrittenAfterTest});
                break;
            }
    }
    // Unconfirmed writes and commands give one remark each kind, however many there are.
    if (std::any_of(u.writes.begin(), u.writes.end(),
                    [](const ParameterWrite& w) { return !w.confirmed; }))
        g.push_back({Verdict::Remarks, reporttexts::GroundWriteNotConfirmed});
    if (std::any_of(u.commands.begin(), u.commands.end(),
                    [](const CommandSend& c) { return !c.confirmed; }))
        g.push_back({Verdict::Remarks, reporttexts::GroundCommandNotConfirmed});
    // Only the latest read is checked, and only for names that map to a slot the device lets one
    // edit.
    if (u.after)
        for (const auto& [name, value] : u.after->values) {
            const int slot = SlotByName(name);
            if (slot >= 0 && zdevice::SlotHasEdit(slot) &&
                !zdevice::SetpointInRange(static_cast<std::int32_t>(value), slot))
                g.push_back({Verdict::Remarks, std::string(zdevice::SetpointSlots[slot].caption) +
                                                   " " + reporttexts::OutOfRange});
        }
    // Each distinct indication fault gives its own remark; lost events, however many, give one.
    bool lost = false;
    for (const FaultSeen& f : u.faults) {
        if (f.kind == "indication")
            g.push_back({Verdict::Remarks, reporttexts::GroundFault(f.text)});
        lost = lost || f.kind == "lost";
    }
    if (lost)
        g.push_back({Verdict::Remarks, reporttexts::GroundLost});
    if (u.firmware && !zdevice::IsSupportedVersion(static_cast<unsigned>(*u.firmware)))
        g.push_back({Verdict::Remarks, reporttexts::GroundFirmware(*u.firmware)});
    // The DIP address is compared with the address the unit answered on.
    if (u.dipWord && zdevice::DipAddress(*u.dipWord) != u.address)
        g.push_back({Verdict::Remarks, reporttexts::GroundDipDiffers});

    // Unfit grounds first, each kind in the order found.
    std::stable_partition(g.begin(), g.end(),
                          [](const Ground& x) { return x.severity == Verdict::Unfit; });
    // The Unfit grounds now come first, keeping their order. For example, [Remarks A, Unfit B,
    // Remarks C] becomes [B, A, C], and the verdict is Unfit.
    u.grounds.clear();
    // Untested puts its own ground first, and any other grounds still follow it.
    if (!judged) {
        u.verdict = Verdict::Untested;
        u.grounds.push_back(reporttexts::GroundNoStrokeTest);
    } else if (g.empty()) {
        u.verdict = Verdict::Fit;
    } else {
        // The first ground is Unfit whenever any is, else Remarks.
        u.verdict = g.front().severity;
    }
    for (const Ground& x : g)
        u.grounds.push_back(x.text);
}

// lines is taken by value because the Builder reads from it while the sorted order refers to its
// indices; out is reset first, so a failed build leaves a partial model.
bool BuildReport(std::vector<RecordLine> lines, ReportData& out, std::string& error) {
    out = ReportData();
    // Each line belongs to the session its own file last opened (-1: none yet); lines of other
    // files may come between once merged.
    std::vector<int> sessionOf(lines.size(), -1);
    // The session last opened by each file.
    std::map<std::string, int> current;
    // Latest time seen in each session, indexed like out.sessions; it starts at the session line's
    // own time.
    std::vector<long long> sessionEnd;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RecordLine& r = lines[i];
        // A session line gets the index of its own session, because current is updated before it
        // is read.
        if (r.doc["kind"] == "session") {
            current[r.file] = static_cast<int>(out.sessions.size());
            const std::string time = r.doc["time"].get<std::string>();
            out.sessions.push_back({"", "", "", time, time});
            sessionEnd.push_back(r.timeMs);
        }
        const auto it = current.find(r.file);
        sessionOf[i] = it == current.end() ? -1 : it->second;
    }

    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort: lines with the same millisecond keep their file order and their order inside
    // each file.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return lines[a].timeMs < lines[b].timeMs;
    });

    Builder builder(out);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const RecordLine& r = lines[order[k]];
        const int s = sessionOf[order[k]];
        std::string field;
        // The first bad field stops the build, naming the file and line it came from.
        if (!builder.take(r, s, field)) {
            error = reporttexts::AtLine(r.file, r.line) +
                    reporttexts::BadField(r.doc["kind"].get<std::string>(), field);
            return false;
        }
        const std::string time = r.doc["time"].get<std::string>();
        // A session ends at its latest line; lines with no session (-1) only count toward the
        // report's overall start and end.
        if (s >= 0 && r.timeMs >= sessionEnd[static_cast<std::size_t>(s)]) {
            sessionEnd[static_cast<std::size_t>(s)] = r.timeMs;
            out.sessions[static_cast<std::size_t>(s)].end = time;
        }
        // Lines are in time order, so the first line gives the report's start and the last one its
        // end.
        if (k == 0)
            out.start = time;
        out.end = time;
    }
    // The session sort must come after every take call, because the Builder addresses sessions by
    // the index they were given above.
    builder.finish();
    // Sessions in the order they began.
    std::stable_sort(out.sessions.begin(), out.sessions.end(),
                     [](const ReportSession& a, const ReportSession& b) {
                         // Starts that cannot be parsed count as 0 and sort first.
                         return timeMs(a.start) < timeMs(b.start);
                     });
    return true;
}

// --- JSON -----------------------------------------------------------------------------------

namespace {

// The parameter map's own order is kept in the JSON object.
json valuesJson(const ParameterMap& values) {
    json out = json::object();
    for (const auto& [name, value] : values)
        out[name] = value;
    return out;
}

// A missing read is written as null, which readRead turns back into an empty optional.
json readJson(const std::optional<ParameterRead>& r) {
    if (!r)
        return nullptr;
    return {{"time", r->time}, {"values", valuesJson(r->values)}};
}

std::vector<std::string> changedNames(const UnitReport& u) {
    std::vector<std::string> out;
    // Without both reads there is nothing to compare, so no names are listed.
    if (!u.before || !u.after)
        return out;
    // The set joins the names of both reads and lists each once, in sorted order.
    std::set<std::string> names;
    for (const auto& [n, v] : u.before->values)
        names.insert(n);
    for (const auto& [n, v] : u.after->values)
        names.insert(n);
    for (const std::string& n : names) {
        const auto b = u.before->values.find(n);
        const auto a = u.after->values.find(n);
        // A name found in only one of the two reads counts as changed, like a value that differs.
        if (b == u.before->values.end() || a == u.after->values.end() || b->second != a->second)
            out.push_back(n);
    }
    return out;
}

// Every field of the model is written, so ReportFromJson can rebuild it; verdict and grounds are
// written for readers but are not read back.
json unitJson(const UnitReport& u) {
    json writes = json::array();
    for (const ParameterWrite& w : u.writes)
        writes.push_back({{"time", w.time},
                          {"values", valuesJson(w.values)},
                          {"confirmed", w.confirmed},
                          {"error", nullable(w.error)}});
    json commands = json::array();
    for (const CommandSend& c : u.commands)
        commands.push_back({{"time", c.time},
                            {"command", c.command},
                            {"confirmed", c.confirmed},
                            {"error", nullable(c.error)}});
    json tests = json::array();
    for (const StrokeTest& t : u.strokeTests) {
        json steps = json::array();
        for (const StrokeStep& s : t.steps)
            steps.push_back({{"time", s.time},
                             {"cycle", s.cycle},
                             {"direction", s.direction},
                             {"step", s.step},
                             {"seconds", s.seconds},
                             {"limit", nullable(s.limit)},
                             {"verdict", s.verdict},
                             {"partial", s.partial}});
        json end = nullptr;
        if (t.end)
            end = {{"time", t.end->time},
                   {"cycles", t.end->cycles},
                   {"result", t.end->result},
                   {"reason", nullable(t.end->reason)},
                   {"stop_confirmed", nullable(t.end->stopConfirmed)}};
        tests.push_back({{"start", t.start}, {"steps", steps}, {"end", end}});
    }
    json faults = json::array();
    for (const FaultSeen& f : u.faults)
        faults.push_back({{"kind", f.kind},
                          {"group", nullable(f.group)},
                          {"text", nullable(f.text)},
                          {"first", f.first},
                          {"last", f.last},
                          {"count", f.count}});
    json health = json::array();
    for (const LineHealth& h : u.health)
        health.push_back({{"time", h.time},
                          {"exchanges", h.exchanges},
                          {"timeouts", h.timeouts},
                          {"bad_crc", h.badCrc},
                          {"wrong_shape", h.wrongShape},
                          {"median_ms", nullable(h.medianMs)},
                          {"max_ms", nullable(h.maxMs)}});
    // Firmware and DIP are null when no valid identity line was seen.
    return {{"address", u.address},
            {"firmware", nullable(u.firmware)},
            {"dip", u.dipWord ? DipJson(*u.dipWord) : json(nullptr)},
            {"parameters",
             {{"before", readJson(u.before)},
              {"after", readJson(u.after)},
              {"changed", changedNames(u)}}},
            {"writes", writes},
            {"commands", commands},
            {"stroke_tests", tests},
            {"faults", faults},
            {"health", health},
            {"verdict", VerdictKey(u.verdict)},
            {"verdict_text", VerdictText(u.verdict)},
            {"grounds", u.grounds}};
}

// Reads one object of the JSON into `out`; false with the path of the bad field in `where`.
bool readRead(const json& doc, std::optional<ParameterRead>& out) {
    // Null, which also covers an absent field passed in as a default json(), means no read.
    if (doc.is_null()) {
        out.reset();
        return true;
    }
    // On failure out still holds the partly read values; the caller then rejects the whole unit.
    Fields f(doc);
    out = ParameterRead{f.text("time"), f.values("values")};
    return f.ok();
}

// Fills u from one unit object of report data and judges it; false with a dotted path to the first
// bad field in where.
bool readUnit(const json& doc, UnitReport& u, std::string& where) {
    Fields f(doc);
    // Records where the failure is and returns false, so each check can return it directly.
    const auto fail = [&](const std::string& at) {
        where = at;
        return false;
    };
    // The address is checked on its own first, since the unit cannot be placed without it.
    const long long address = f.integer("address");
    if (!f.ok() || !zdevice::IsUnitAddress(address))
        return fail("address");
    u.address = static_cast<int>(address);
    // Absent or null firmware leaves the unit without one.
    if (const auto fw = f.optInteger("firmware"))
        u.firmware = static_cast<int>(*fw);
    if (doc.contains("dip") && !doc["dip"].is_null()) {
        Fields dip(doc["dip"]);
        const long long word = dip.integer("word");
        if (!dip.ok() || word < 0 || word > 0xFFFF)
            return fail("dip");
        u.dipWord = static_cast<std::uint16_t>(word);
    }
    // Catches a firmware of the wrong type, which optInteger marked failed but returned as 0.
    if (!f.ok())
        return fail(f.failed());
    if (!doc.contains("parameters") || !doc["parameters"].is_object())
        return fail("parameters");
    const json& p = doc["parameters"];
    // value() with a default json() makes a missing "before" or "after" read the same as null.
    if (!readRead(p.value("before", json()), u.before) ||
        !readRead(p.value("after", json()), u.after))
        return fail("parameters");

    // A missing or non-array list fails f, which is checked after all lists have been read.
    for (const json& w : f.array("writes")) {
        Fields g(w);
        // The entry is added before it is checked, but a failure returns false at once and the
        // caller throws the whole unit away.
        u.writes.push_back(
            {g.text("time"), g.values("values"), g.boolean("confirmed"), g.optText("error")});
        if (!g.ok())
            return fail("writes." + g.failed());
    }
    for (const json& c : f.array("commands")) {
        Fields g(c);
        u.commands.push_back(
            {g.text("time"), g.text("command"), g.boolean("confirmed"), g.optText("error")});
        if (!g.ok())
            return fail("commands." + g.failed());
    }
    for (const json& t : f.array("stroke_tests")) {
        Fields g(t);
        StrokeTest test{g.text("start"), {}, std::nullopt};
        for (const json& s : g.array("steps")) {
            Fields h(s);
            // Only "hold" is accepted here; the "hold_on" spelling is turned into "hold" when
            // record lines are read, so it never appears in report data.
            StrokeStep step{h.text("time"),
                            static_cast<int>(h.integer("cycle")),
                            h.oneOf("direction", Directions),
                            h.oneOf("step", {"leave", "travel", "hold"}),
                            h.number("seconds"),
                            h.optInteger("limit"),
                            h.oneOf("verdict", StepVerdictKeys)};
            step.partial = h.optBoolean("partial").value_or(false);
            if (!h.ok())
                return fail("stroke_tests.steps." + h.failed());
            test.steps.push_back(step);
        }
        // A missing or null end means the test was never ended.
        if (t.contains("end") && !t["end"].is_null()) {
            Fields h(t["end"]);
            test.end = StrokeEnd{h.text("time"), static_cast<int>(h.integer("cycles")),
                                 h.oneOf("result", StrokeResults), h.optText("reason"),
                                 h.optBoolean("stop_confirmed")};
            if (!h.ok())
                return fail("stroke_tests.end." + h.failed());
        }
        // The test's own start and steps fields are checked after its steps and end, so errors
        // found inside them are reported first.
        if (!g.ok())
            return fail("stroke_tests." + g.failed());
        u.strokeTests.push_back(test);
    }
    for (const json& x : f.array("faults")) {
        Fields g(x);
        // A fault's kind must be one that take can produce.
        FaultSeen fault{g.oneOf("kind", {"indication", "lost", "found"}),
                        g.optText("group"),
                        g.optText("text"),
                        g.text("first"),
                        g.text("last"),
                        static_cast<int>(g.integer("count"))};
        if (!g.ok())
            return fail("faults." + g.failed());
        u.faults.push_back(fault);
    }
    for (const json& x : f.array("health")) {
        Fields g(x);
        LineHealth h{g.text("time"),       g.integer("exchanges"),   g.integer("timeouts"),
                     g.integer("bad_crc"), g.integer("wrong_shape"), g.optNumber("median_ms"),
                     g.optNumber("max_ms")};
        if (!g.ok())
            return fail("health." + g.failed());
        u.health.push_back(h);
    }
    // Collects failures of the lists themselves, such as a missing or non-array "faults".
    if (!f.ok())
        return fail(f.failed());
    // The verdict and grounds in the input are ignored and computed again from the facts just
    // read.
    JudgeUnit(u);
    return true;
}

} // namespace

json ReportJson(const ReportData& data) {
    json sessions = json::array();
    for (const ReportSession& s : data.sessions)
        sessions.push_back({{"command", s.command},
                            {"port", s.port},
                            {"program", s.program},
                            {"start", s.start},
                            {"end", s.end}});
    json units = json::array();
    for (const UnitReport& u : data.units)
        units.push_back(unitJson(u));
    // Empty start and end (no lines were read) are written as null.
    return {{"document", ReportDataName},    {"format", ReportDataVersion},
            {"start", nullable(data.start)}, {"end", nullable(data.end)},
            {"sessions", sessions},          {"units", units}};
}

// Reads report data back into out, which is reset first; false with error naming the first bad
// field, or with a format message.
bool ReportFromJson(const json& doc, ReportData& out, std::string& error) {
    out = ReportData();
    Fields f(doc);
    // A missing or non-string "document" reads as empty text and is refused like a wrong name.
    if (f.text("document") != ReportDataName) {
        error = "document";
        return false;
    }
    // The format is compared as JSON, so a string "1" does not match the number 1.
    if (!doc.contains("format") || doc["format"] != ReportDataVersion) {
        error = reporttexts::ReportDataFormat(doc.contains("format") ? doc["format"].dump() : "?",
                                              ReportDataVersion);
        return false;
    }
    // Null or absent start and end become empty text, as ReportJson writes them for a report with
    // no lines.
    out.start = f.optText("start");
    out.end = f.optText("end");
    for (const json& s : f.array("sessions")) {
        Fields g(s);
        out.sessions.push_back(
            {g.text("command"), g.text("port"), g.text("program"), g.text("start"), g.text("end")});
        if (!g.ok()) {
            error = "sessions." + g.failed();
            return false;
        }
    }
    // Each address may appear once. A duplicate leaves where empty, so the error becomes
    // "units.address".
    std::set<int> seen;
    for (const json& u : f.array("units")) {
        UnitReport unit;
        std::string where;
        if (!readUnit(u, unit, where) || !seen.insert(unit.address).second) {
            error = "units." + (where.empty() ? std::string("address") : where);
            return false;
        }
        out.units.push_back(std::move(unit));
    }
    // Catches a missing or non-array "sessions" or "units", which only fail f.
    if (!f.ok()) {
        error = f.failed();
        return false;
    }
    // Units are put in address order to match what BuildReport produces; sessions keep the order
    // they had in the file.
    std::sort(out.units.begin(), out.units.end(),
              [](const UnitReport& a, const UnitReport& b) { return a.address < b.address; });
    return true;
}

} // namespace zcli
