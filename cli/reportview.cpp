/*
 * Turns a ReportData model into the kainjow mustache data tree that the report templates render.
 * ReportView sets the document words under "t", the optional period, one entry per unit built by
 * unit(), the session rows, and the two signer labels. unit() assembles each unit from helpers for
 * identity, parameters, actions, stroke tests, faults and link health. A section with nothing to
 * show is set to data(false) so that the template section disappears, and lists come with has*
 * flags. Figures shown to a reader use a decimal comma through decimal(), while SVG attributes use
 * coord() with a dot; strokeTest() computes one axis per test and timeline() lays out each cycle
 * on it.
 */
#include "cli/reportview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "cli/clitexts.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/reporthtml.h"
#include "cli/reporttexts.h"
#include "device/dipword.h"
#include "device/firmware.h"
#include "device/setpoints.h"

namespace zcli {
namespace {

using kainjow::mustache::data;
using kainjow::mustache::list;

// Verdict colours of the measured bars, as in the table's words.
const char* barColour(const std::string& verdict) {
    // Maps a step verdict key to a bar colour: "fits", "tight", and "exceeded"/"differs" each get
    // their own colour. Any other key, including an empty one, falls through to the last colour.
    if (verdict == "fits")
        return "#2e7d32";
    if (verdict == "tight")
        return "#e09a00";
    if (verdict == "exceeded" || verdict == "differs")
        return "#c62828";
    return "#8d9aa3";
}

// Formats with a fixed number of digits and replaces the first dot with a comma. For example,
// decimal(12.3, 2) gives "12,30", and with zero digits there is no dot to replace.
std::string decimal(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    std::string s = buffer;
    if (const auto dot = s.find('.'); dot != std::string::npos)
        s[dot] = ',';
    return s;
}

// A number for SVG attributes: a dot, at most two decimals.
std::string coord(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string s = buffer;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// The words of the document, by their names in reporttexts ({{t.DocumentTitle}}).
data documentTexts() {
    // The macro stringises each name, so the template key is exactly the C++ constant's name. A
    // new text needs both a line here and a matching {{t.Name}} in the template.
    data t;
#define ZRT_REPORT_TEXT(name) t.set(#name, reporttexts::name)
    ZRT_REPORT_TEXT(DocumentTitle);
    ZRT_REPORT_TEXT(Period);
    ZRT_REPORT_TEXT(LineSummaryHeading);
    ZRT_REPORT_TEXT(ColumnAddress);
    ZRT_REPORT_TEXT(ColumnFirmware);
    ZRT_REPORT_TEXT(ColumnStrokeTests);
    ZRT_REPORT_TEXT(ColumnVerdict);
    ZRT_REPORT_TEXT(ColumnGrounds);
    ZRT_REPORT_TEXT(NoUnits);
    ZRT_REPORT_TEXT(NoGrounds);
    ZRT_REPORT_TEXT(Unknown);
    ZRT_REPORT_TEXT(SessionsHeading);
    ZRT_REPORT_TEXT(SessionStart);
    ZRT_REPORT_TEXT(SessionEnd);
    ZRT_REPORT_TEXT(SessionCommand);
    ZRT_REPORT_TEXT(SessionPort);
    ZRT_REPORT_TEXT(SessionProgram);
    ZRT_REPORT_TEXT(NoSessions);
    ZRT_REPORT_TEXT(SignaturesHeading);
    ZRT_REPORT_TEXT(SignatureHint);
    ZRT_REPORT_TEXT(DateLabel);
    ZRT_REPORT_TEXT(LineAddress);
    ZRT_REPORT_TEXT(ParametersHeading);
    ZRT_REPORT_TEXT(ColumnRegister);
    ZRT_REPORT_TEXT(ColumnParameter);
    ZRT_REPORT_TEXT(ColumnBefore);
    ZRT_REPORT_TEXT(ColumnAfter);
    ZRT_REPORT_TEXT(Changed);
    ZRT_REPORT_TEXT(NoParameters);
    ZRT_REPORT_TEXT(ActionsHeading);
    ZRT_REPORT_TEXT(ColumnTime);
    ZRT_REPORT_TEXT(ColumnAction);
    ZRT_REPORT_TEXT(ColumnResult);
    ZRT_REPORT_TEXT(StrokeHeading);
    ZRT_REPORT_TEXT(NoStrokeTest);
    ZRT_REPORT_TEXT(ColumnCycle);
    ZRT_REPORT_TEXT(ColumnDirection);
    ZRT_REPORT_TEXT(ColumnStep);
    ZRT_REPORT_TEXT(ColumnSeconds);
    ZRT_REPORT_TEXT(ColumnLimit);
    ZRT_REPORT_TEXT(ColumnStepVerdict);
    ZRT_REPORT_TEXT(NoSteps);
    ZRT_REPORT_TEXT(PartialStep);
    ZRT_REPORT_TEXT(DiagramLegendMeasured);
    ZRT_REPORT_TEXT(DiagramLegendLimit);
    ZRT_REPORT_TEXT(SecondsUnit);
    ZRT_REPORT_TEXT(NoStrokeEnd);
    ZRT_REPORT_TEXT(FaultsHeading);
    ZRT_REPORT_TEXT(NoFaults);
    ZRT_REPORT_TEXT(ColumnFirstSeen);
    ZRT_REPORT_TEXT(ColumnLastSeen);
    ZRT_REPORT_TEXT(ColumnGroup);
    ZRT_REPORT_TEXT(ColumnEvent);
    ZRT_REPORT_TEXT(ColumnCount);
    ZRT_REPORT_TEXT(HealthHeading);
    ZRT_REPORT_TEXT(ColumnExchanges);
    ZRT_REPORT_TEXT(ColumnTimeouts);
    ZRT_REPORT_TEXT(ColumnBadCrc);
    ZRT_REPORT_TEXT(ColumnWrongShape);
    ZRT_REPORT_TEXT(ColumnMedianMs);
    ZRT_REPORT_TEXT(ColumnMaxMs);
    ZRT_REPORT_TEXT(VerdictHeading);
    ZRT_REPORT_TEXT(NoRemarks);
#undef ZRT_REPORT_TEXT
    // Not a reporttexts constant: the DIP caption from device/ is passed through Heading before it
    // is set.
    t.set("DipHeading", Heading(zdevice::DipHeading));
    return t;
}

// Wraps a vector of plain strings as a mustache list; it is used for a unit's grounds and for the
// signer labels.
data strings(const std::vector<std::string>& items) {
    list out;
    for (const std::string& s : items)
        out.push_back(s);
    return out;
}

std::string period(const std::string& start, const std::string& end) {
    const std::string a = DisplayTime(start);
    const std::string b = DisplayTime(end);
    // Within one day the end needs only its time.
    if (a.size() == 19 && b.size() == 19 && a.compare(0, 10, b, 0, 10) == 0)
        return a + " — " + b.substr(11);
    return a + " — " + b;
}

std::string unitHeading(const UnitReport& u) {
    // With a firmware version the shared UnitHeading wording is used; without one, only the
    // identity word and the address are used.
    return u.firmware ? reporttexts::UnitHeading(u.address, *u.firmware)
                      : std::string(reporttexts::IdentityHeading) + " " + std::to_string(u.address);
}

// --- a unit ---------------------------------------------------------------------------------

void identity(const UnitReport& u, data& out) {
    // The firmware text is Unknown when the version is absent. Otherwise it is the version number,
    // followed by the NotSupported note in parentheses when IsSupportedVersion rejects it.
    std::string firmware = reporttexts::Unknown;
    if (u.firmware) {
        firmware = std::to_string(*u.firmware);
        if (!zdevice::IsSupportedVersion(static_cast<unsigned>(*u.firmware)))
            firmware += std::string(" (") + reporttexts::NotSupported + ")";
    }
    out.set("firmware", firmware);
    // Label and value pairs in a fixed order: DIP address, coil voltage, limit switch type. The
    // list stays empty when no DIP word was read.
    list dip;
    const auto field = [&dip](const std::string& label, const std::string& value) {
        data f;
        f.set("label", label);
        f.set("value", value);
        dip.push_back(f);
    };
    // The warning stays false unless the address decoded from the DIP word differs from the
    // address the unit answered at.
    data warning(false);
    if (u.dipWord) {
        const std::uint16_t w = *u.dipWord;
        field(zdevice::DipAddressCaption, std::to_string(zdevice::DipAddress(w)));
        field(zdevice::DipCoilVoltageCaption, zdevice::CoilVoltageText(w));
        field(zdevice::DipLimitSwitchCaption, zdevice::LimitSwitchTypeText(w));
        if (zdevice::DipAddress(w) != u.address)
            warning = data("text", reporttexts::DipAddressDiffers(u.address, zdevice::DipAddress(w)));
    }
    out.set("dip", dip);
    out.set("dipWarning", warning);
}

std::string parameterValue(const std::optional<ParameterRead>& read, const std::string& name,
                           int slot) {
    // The dash is returned both when this read never happened and when that read lacks the name.
    if (!read)
        return reporttexts::NoGrounds;
    const auto it = read->values.find(name);
    if (it == read->values.end())
        return reporttexts::NoGrounds;
    const long long v = it->second;
    std::string out = std::to_string(v);
    // The intermediate slot also shows one of two list texts, chosen by whether the value is
    // non-zero. Editable slots are marked OutOfRange when SetpointInRange rejects the value. An
    // unknown name has slot -1 and gets the bare number.
    if (slot == zdevice::IntermediateSetpointSlot)
        out += std::string(" (") + zdevice::IntermediateListTexts[v != 0 ? 1 : 0] + ")";
    else if (slot >= 0 && zdevice::SlotHasEdit(slot) &&
             !zdevice::SetpointInRange(static_cast<std::int32_t>(v), slot))
        out += std::string(" (") + reporttexts::OutOfRange + ")";
    return out;
}

data parameters(const UnitReport& u) {
    // A unit with no parameter read gives false and the section disappears. When before is set,
    // after is dereferenced as well, so the model must provide both reads together.
    if (!u.before)
        return data(false);
    // The unit's parameters in screen order, then any name this program does not know.
    std::vector<std::string> names;
    // The set holds every name from both reads. erase() returns 1 only for names present, so known
    // names come out in ParameterNames order and the rest follow in the set's sorted order.
    std::set<std::string> all;
    for (const auto* r : {&*u.before, &*u.after})
        for (const auto& [n, v] : r->values)
            all.insert(n);
    for (const ParameterName& p : ParameterNames)
        if (all.erase(p.name))
            names.push_back(p.name);
    names.insert(names.end(), all.begin(), all.end());

    list rows;
    for (const std::string& n : names) {
        // SlotByName gives -1 for a name this program does not know: the register cell is then
        // empty and the caption is the raw name.
        const int slot = SlotByName(n);
        const auto b = u.before->values.find(n);
        const auto a = u.after->values.find(n);
        data row;
        row.set("register",
                slot >= 0 ? std::to_string(zdevice::SetpointSlots[slot].reg) : std::string());
        row.set("caption", slot >= 0 ? std::string(zdevice::SetpointSlots[slot].caption) : n);
        row.set("before", parameterValue(u.before, n, slot));
        row.set("after", parameterValue(u.after, n, slot));
        // A name missing from either read counts as changed, as does any difference in value.
        row.set("changed", b == u.before->values.end() || a == u.after->values.end() ||
                               b->second != a->second);
        rows.push_back(row);
    }
    data out;
    out.set("rows", rows);
    out.set("readAt",
            reporttexts::ParametersReadAt(DisplayTime(u.before->time), DisplayTime(u.after->time)));
    return out;
}

// Parameter writes and commands in time order.
data actions(const UnitReport& u) {
    // With no writes and no commands the section is false and disappears.
    if (u.writes.empty() && u.commands.empty())
        return data(false);
    struct Row {
        std::string time, action, result;
    };
    std::vector<Row> rows;
    const auto result = [](bool confirmed, const std::string& error) {
        std::string r = confirmed ? reporttexts::Confirmed : reporttexts::NotConfirmed;
        if (!error.empty())
            r += ": " + error;
        return r;
    };
    for (const ParameterWrite& w : u.writes)
        rows.push_back({w.time, reporttexts::ParametersWrite, result(w.confirmed, w.error)});
    for (const CommandSend& c : u.commands) {
        // A command name that CommandByName does not resolve is shown raw, still inside quotes.
        const zdevice::RemoteCommand* command = CommandByName(c.command);
        rows.push_back({c.time,
                        std::string(reporttexts::CommandSent) + " \"" +
                            (command ? command->caption : c.command) + "\"",
                        result(c.confirmed, c.error)});
    }
    // An unparsable time sorts as 0, which puts it first. The stable sort keeps writes ahead of
    // commands at equal times and keeps the stored order within each kind.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return RecordTimeMs(a.time).value_or(0) < RecordTimeMs(b.time).value_or(0);
    });
    list out;
    for (const Row& r : rows) {
        data row;
        row.set("time", DisplayTime(r.time));
        row.set("action", r.action);
        row.set("result", r.result);
        out.push_back(row);
    }
    return data("rows", out);
}

// The tick spacing that puts at most eight ticks on an axis up to `top` seconds.
double tickStep(double top) {
    // Returns the first step that gives at most eight intervals. For top 12.3: 12.3/0.5=24.6,
    // 12.3/1=12.3, and 12.3/2=6.15, which is at most eight, so the step is 2. Above 2400 s the
    // step stays 600, so more than eight ticks can appear.
    for (double s : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0, 300.0})
        if (top / s <= 8)
            return s;
    return 600.0;
}

// One cycle of a stroke test as bars: each step's measured time against its limit (or, for the
// hold-on, its set time), all cycles of the test on one scale.
data timeline(int cycle, const std::vector<const StrokeStep*>& steps, double axisTop, double tick) {
    // Bars run from X0 to X1, and rows are RowH tall starting at Top; 26 is added below the last
    // row for the tick labels. With axisTop 14, 7 s maps to 168 + 436·0.5 = 386.
    constexpr double Width = 680, X0 = 168, X1 = 604, Top = 22, RowH = 22;
    const double bottom = Top + RowH * static_cast<double>(steps.size());
    const auto x = [&](double seconds) { return X0 + (X1 - X0) * seconds / axisTop; };
    data out;
    out.set("width", coord(Width));
    out.set("height", coord(bottom + 26));
    out.set("title", std::string(reporttexts::Cycle) + " " + std::to_string(cycle));
    list ticks;
    // The epsilon keeps the last tick at axisTop despite rounding in the repeated additions.
    // Labels get one decimal only when the step is 0.5, and tick zero gets its own stroke.
    for (double t = 0; t <= axisTop + 1e-9; t += tick) {
        data tk;
        tk.set("x", coord(x(t)));
        tk.set("top", coord(Top - 2));
        tk.set("bottom", coord(bottom + 3));
        tk.set("stroke", t == 0 ? "#555" : "#dedede");
        tk.set("labelY", coord(bottom + 16));
        tk.set("label", decimal(t, tick < 1 ? 1 : 0));
        ticks.push_back(tk);
    }
    out.set("ticks", ticks);
    out.set("unitX", coord(X1 + 22));
    out.set("unitY", coord(bottom + 16));
    list rows;
    std::string lastDirection;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const StrokeStep& st = *steps[i];
        const double y = Top + RowH * static_cast<double>(i);
        data row;
        data separator(false);
        // A separator line goes above each row whose direction differs from the previous row's,
        // never above the first row.
        if (i > 0 && st.direction != lastDirection) {
            separator = data("y", coord(y));
            separator.set("width", coord(Width));
        }
        row.set("separator", separator);
        lastDirection = st.direction;
        row.set("captionX", coord(X0 - 8));
        row.set("textY", coord(y + 15));
        row.set("caption", StepCaption(st.step, st.direction));
        double limitEnd = 0;
        data limit(false);
        // A limit band is drawn only for a positive limit; otherwise limitEnd stays 0, which also
        // switches off the label shift below.
        if (st.limit && *st.limit > 0) {
            limitEnd = x(static_cast<double>(*st.limit));
            limit = data("x", coord(X0));
            limit.set("y", coord(y + 3));
            limit.set("width", coord(limitEnd - X0));
        }
        row.set("limit", limit);
        row.set("barX", coord(X0));
        row.set("barY", coord(y + 7));
        // The bar is at least 1 wide, so a zero time still shows a mark.
        row.set("barWidth", coord(std::max(x(st.seconds) - X0, 1.0)));
        row.set("colour", barColour(st.verdict));
        // The time just after its bar; where the bar ends just short of the limit's edge, after
        // that edge, so that the figure does not sit on the line.
        double tx = std::max(x(st.seconds), X0 + 1) + 5;
        // For example, with the limit edge at 300 and the bar ending at 290, tx is 295; since 295
        // < 302 and 327 > 300, tx moves to 305.
        if (limitEnd > 0 && tx < limitEnd + 2 && tx + 32 > limitEnd)
            tx = limitEnd + 5;
        row.set("timeX", coord(tx));
        row.set("time", Seconds(st.seconds));
        rows.push_back(row);
    }
    out.set("rows", rows);
    return out;
}

data strokeTest(const StrokeTest& t, std::size_t number) {
    data out;
    // The number is the test's 1-based position in the unit's list, followed by its start time.
    out.set("heading", std::string(reporttexts::StrokeHeading) + " " + std::to_string(number) +
                           " — " + DisplayTime(t.start));
    list steps;
    for (const StrokeStep& s : t.steps) {
        data row;
        row.set("cycle", std::to_string(s.cycle));
        row.set("direction", DirectionCaption(s.direction));
        row.set("step", StepCaption(s.step, s.direction));
        row.set("partial", s.partial);
        row.set("seconds", Seconds(s.seconds));
        row.set("limit", s.limit ? std::to_string(*s.limit) : std::string(reporttexts::NoGrounds));
        row.set("verdictKey", s.verdict);
        row.set("verdictText", StepVerdictCaption(s.verdict));
        steps.push_back(row);
    }
    out.set("steps", steps);
    out.set("hasSteps", !t.steps.empty());

    data end(false);
    if (t.end) {
        // Any result other than "ok" or "stopped", including an empty one, reads as not performed.
        std::string how = t.end->result == "ok"        ? reporttexts::StrokeEndOk
                          : t.end->result == "stopped" ? reporttexts::StrokeEndStopped
                                                       : reporttexts::StrokeEndFailed;
        how += "; " + reporttexts::CyclesDone(t.end->cycles);
        // The stop confirmation is added only when the record carries it, either confirmed or not.
        if (t.end->stopConfirmed)
            how += std::string("; ") + (*t.end->stopConfirmed ? reporttexts::StopConfirmed
                                                              : reporttexts::StopNotConfirmed);
        end = data("text", how + ".");
        data reason(false);
        if (!t.end->reason.empty()) {
            reason = data("text", t.end->reason);
            // The reason is flagged as a warning unless the test ended "ok".
            reason.set("warning", t.end->result != "ok");
        }
        end.set("reason", reason);
    }
    out.set("end", end);

    // Cycles in the order first measured, all on the scale of the longest time or limit.
    std::vector<int> cycles;
    // The map groups steps by cycle number, while the cycles vector keeps the order in which
    // cycles first appear. top is the largest time or limit across every cycle, so all figures of
    // the test share one scale.
    std::map<int, std::vector<const StrokeStep*>> byCycle;
    double top = 0;
    for (const StrokeStep& s : t.steps) {
        if (!byCycle.count(s.cycle))
            cycles.push_back(s.cycle);
        byCycle[s.cycle].push_back(&s);
        top = std::max(top, s.seconds);
        if (s.limit)
            top = std::max(top, static_cast<double>(*s.limit));
    }
    if (top <= 0)
        top = 1;
    const double tick = tickStep(top);
    // Rounds top up to whole ticks, and the epsilon stops an exact multiple from gaining an extra
    // tick. For top 12.3 and step 2, ceil(6.15)=7 gives 14; for top 10, the result is 10.
    const double axisTop = std::ceil(top / tick - 1e-9) * tick;
    list figures;
    for (int c : cycles)
        figures.push_back(timeline(c, byCycle[c], axisTop, tick));
    out.set("figures", figures);
    return out;
}

data faults(const UnitReport& u) {
    list out;
    for (const FaultSeen& f : u.faults) {
        std::string group = f.group;
        std::string event = f.text;
        // Only "lost" and "found" are reworded into the link group, with "lost" using the fault
        // text as its reason. Every other kind keeps its own group and text.
        if (f.kind == "lost") {
            group = reporttexts::LinkGroup;
            event = reporttexts::UnitLostEvent(f.text);
        } else if (f.kind == "found") {
            group = reporttexts::LinkGroup;
            event = reporttexts::UnitFoundEvent();
        }
        data row;
        row.set("first", DisplayTime(f.first));
        row.set("last", DisplayTime(f.last));
        row.set("group", group);
        row.set("event", event);
        row.set("count", std::to_string(f.count));
        out.push_back(row);
    }
    return out;
}

data health(const UnitReport& u) {
    const auto ms = [](const std::optional<double>& v) {
        // Latency is shown with one decimal and a comma, or as the dash when it was not measured.
        return v ? decimal(*v, 1) : std::string(reporttexts::NoGrounds);
    };
    list out;
    for (const LineHealth& h : u.health) {
        data row;
        row.set("time", DisplayTime(h.time));
        row.set("exchanges", std::to_string(h.exchanges));
        row.set("timeouts", std::to_string(h.timeouts));
        row.set("badCrc", std::to_string(h.badCrc));
        row.set("wrongShape", std::to_string(h.wrongShape));
        row.set("medianMs", ms(h.medianMs));
        row.set("maxMs", ms(h.maxMs));
        out.push_back(row);
    }
    return out;
}

data unit(const UnitReport& u) {
    data out;
    out.set("address", std::to_string(u.address));
    out.set("heading", unitHeading(u));
    // The summary table shows the bare number or the dash, without the support note that identity
    // adds.
    out.set("summaryFirmware",
            u.firmware ? std::to_string(*u.firmware) : std::string(reporttexts::NoGrounds));
    out.set("strokeTestCount", std::to_string(u.strokeTests.size()));
    out.set("verdictKey", VerdictKey(u.verdict));
    out.set("verdictText", VerdictText(u.verdict));
    out.set("grounds", strings(u.grounds));
    out.set("hasGrounds", !u.grounds.empty());
    identity(u, out);
    out.set("parameters", parameters(u));
    out.set("actions", actions(u));
    list tests;
    for (std::size_t i = 0; i < u.strokeTests.size(); ++i)
        tests.push_back(strokeTest(u.strokeTests[i], i + 1));
    out.set("strokeTests", tests);
    out.set("faults", faults(u));
    out.set("hasFaults", !u.faults.empty());
    out.set("health", health(u));
    out.set("hasHealth", !u.health.empty());
    return out;
}

} // namespace

data ReportView(const ReportData& d) {
    data view;
    view.set("t", documentTexts());
    // The period is false when the model has no start; otherwise start and end both go through
    // period().
    view.set("period", d.start.empty() ? data(false) : data("text", period(d.start, d.end)));
    list units;
    for (const UnitReport& u : d.units)
        units.push_back(unit(u));
    view.set("units", units);
    view.set("hasUnits", !d.units.empty());
    list sessions;
    for (const ReportSession& s : d.sessions) {
        data row;
        row.set("start", DisplayTime(s.start));
        row.set("end", DisplayTime(s.end));
        row.set("command", s.command);
        row.set("port", s.port);
        row.set("program", s.program);
        sessions.push_back(row);
    }
    view.set("sessions", sessions);
    view.set("hasSessions", !d.sessions.empty());
    // Two signer rows, in a fixed order: the one who performed the work, then the one who accepted
    // it.
    view.set("signers", strings({reporttexts::SignedBy, reporttexts::AcceptedBy}));
    return view;
}

} // namespace zcli
