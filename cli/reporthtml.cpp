#include "cli/reporthtml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "cli/clitexts.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/reporttexts.h"
#include "device/dipword.h"
#include "device/firmware.h"
#include "device/setpoints.h"

namespace zcli {
namespace {

// The page's look. Print colours are kept (print-color-adjust) so that the verdicts print as
// they show; on screen the page stands as a sheet on a grey desk.
constexpr const char* Style = R"css(
@page { size: A4; margin: 16mm 15mm 18mm 15mm;
  @bottom-right { content: counter(page) " / " counter(pages); font: 8pt "DejaVu Sans", Arial, sans-serif; color: #555; } }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; background: #e8e8e4; }
body { margin: 0; padding: 8mm 0; color: #1b1b1b; font: 9.5pt/1.4 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif; }
.sheet { background: #fff; width: 210mm; max-width: 100%; margin: 0 auto 8mm; padding: 14mm 15mm; box-shadow: 0 1px 4px rgba(0,0,0,.18); }
.sheet + .sheet { break-before: page; }
@media print { html { background: #fff; } body { padding: 0; } .sheet { width: auto; margin: 0; padding: 0; box-shadow: none; } }
h1 { font-size: 16pt; font-weight: 700; margin: 0 0 1.5mm; letter-spacing: .01em; }
h2 { font-size: 12.5pt; margin: 7mm 0 2.5mm; padding-bottom: 1mm; border-bottom: .4mm solid #1b1b1b; break-after: avoid; }
h3 { font-size: 10.5pt; margin: 5mm 0 1.5mm; break-after: avoid; }
p { margin: 1.5mm 0; }
.period { color: #444; margin-bottom: 4mm; }
table { border-collapse: collapse; width: 100%; margin: 1mm 0 2mm; }
th, td { border: .25mm solid #a3a3a3; padding: .9mm 1.6mm; text-align: left; vertical-align: top; overflow-wrap: anywhere; word-break: break-word; }
th { background: #efefec; font-weight: 600; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
.time { white-space: nowrap; }
.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.fields { width: auto; min-width: 60%; }
table.summary { table-layout: fixed; }
table.summary th:nth-child(1) { width: 9%; } table.summary th:nth-child(2) { width: 10%; }
table.summary th:nth-child(3) { width: 14%; } table.summary th:nth-child(4) { width: 26%; }
table.summary th { white-space: normal; overflow-wrap: normal; word-break: normal; }
table.sessions { table-layout: fixed; }
table.sessions th:nth-child(-n+2) { width: 23%; } table.sessions th:nth-child(3) { width: 14%; }
table.sessions th:nth-child(5) { width: 17%; }
table.sessions td:nth-child(3) { white-space: nowrap; }
table.fields th { background: none; font-weight: normal; color: #333; }
table.fields td { font-weight: 600; }
tr.group th { background: #f6f6f3; font-weight: 600; color: #1b1b1b; }
tr.changed td { background: #fff7dc; }
tr.changed td.after { font-weight: 700; }
.tag { display: inline-block; margin-left: 1.5mm; padding: 0 1.2mm; border: .25mm solid #8a6d00; border-radius: .8mm; font-size: 7.5pt; font-weight: 600; color: #6b5400; }
.verdict { display: inline-block; padding: .5mm 2.4mm; border-radius: 1mm; font-weight: 700; white-space: nowrap; }
.verdict.fit { background: #2e7d32; color: #fff; }
.verdict.remarks { background: #f2b01e; color: #1b1b1b; }
.verdict.unfit { background: #c62828; color: #fff; }
.verdict.untested { background: #757575; color: #fff; }
.step.fits { color: #1e6b23; } .step.tight { color: #8a5a00; font-weight: 600; }
.step.exceeded, .step.differs { color: #b71c1c; font-weight: 700; } .step.off { color: #555; }
.warning { border-left: 1.2mm solid #c62828; background: #fdeceb; padding: 1.5mm 3mm; margin: 2mm 0; }
.note { color: #444; font-size: 8.5pt; }
.grounds { margin: 0; padding-left: 4.5mm; }
td .grounds { font-size: 8.5pt; }
section.unit > h2 { margin-top: 0; display: flex; justify-content: space-between; align-items: baseline; gap: 4mm; }
figure { margin: 1.5mm 0 2.5mm; break-inside: avoid; }
figure svg { display: block; width: 100%; height: auto; }
.legend { font-size: 8.5pt; color: #444; }
.legend svg { vertical-align: middle; }
.conclusion { margin-top: 5mm; padding: 2.5mm 3.5mm; border: .35mm solid #1b1b1b; break-inside: avoid; }
.conclusion h3 { margin: 0 0 1.5mm; display: flex; gap: 3mm; align-items: baseline; }
table.signatures, table.signatures td { border: none; }
table.signatures { margin-top: 4mm; break-inside: avoid; }
table.signatures td { padding: 6mm 1.5mm 0; vertical-align: bottom; white-space: nowrap; }
table.signatures td.line { border-bottom: .3mm solid #1b1b1b; width: 48%; }
table.signatures td.short { border-bottom: .3mm solid #1b1b1b; width: 22%; }
table.signatures tr.hint td { padding-top: .5mm; font-size: 7.5pt; color: #555; text-align: center; vertical-align: top; }
)css";

// Verdict colours of the measured bars, as in the table's words.
const char* barColour(const std::string& verdict) {
    if (verdict == "fits")
        return "#2e7d32";
    if (verdict == "tight")
        return "#e09a00";
    if (verdict == "exceeded" || verdict == "differs")
        return "#c62828";
    return "#8d9aa3";
}

std::string esc(const std::string& s) {
    return HtmlEscape(s);
}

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

std::string cell(const std::string& html, const char* cls = nullptr) {
    return std::string("<td") + (cls ? std::string(" class=\"") + cls + "\"" : "") + ">" + html +
           "</td>";
}
std::string head(const std::string& text, const char* cls = nullptr) {
    return std::string("<th") + (cls ? std::string(" class=\"") + cls + "\"" : "") + ">" +
           esc(text) + "</th>";
}

std::string verdictBadge(Verdict v) {
    return std::string("<span class=\"verdict ") + VerdictKey(v) + "\">" + esc(VerdictText(v)) +
           "</span>";
}

std::string groundsList(const std::vector<std::string>& grounds) {
    if (grounds.empty())
        return esc(reporttexts::NoGrounds);
    std::string out = "<ul class=\"grounds\">";
    for (const std::string& g : grounds)
        out += "<li>" + esc(g) + "</li>";
    return out + "</ul>";
}

std::string unitHeading(const UnitReport& u) {
    return u.firmware ? reporttexts::UnitHeading(u.address, *u.firmware)
                      : std::string(reporttexts::IdentityHeading) + " " + std::to_string(u.address);
}

std::string period(const std::string& start, const std::string& end) {
    const std::string a = DisplayTime(start);
    const std::string b = DisplayTime(end);
    // Within one day the end needs only its time.
    if (a.size() == 19 && b.size() == 19 && a.compare(0, 10, b, 0, 10) == 0)
        return a + " — " + b.substr(11);
    return a + " — " + b;
}

// --- the first page -------------------------------------------------------------------------

std::string summary(const ReportData& d) {
    std::string out = "<h2>" + esc(reporttexts::LineSummaryHeading) + "</h2>";
    if (d.units.empty())
        return out + "<p>" + esc(reporttexts::NoUnits) + "</p>";
    out += "<table class=\"summary\"><thead><tr>" + head(reporttexts::ColumnAddress, "num") +
           head(reporttexts::ColumnFirmware, "num") + head(reporttexts::ColumnStrokeTests, "num") +
           head(reporttexts::ColumnVerdict) + head(reporttexts::ColumnGrounds) + "</tr></thead><tbody>";
    for (const UnitReport& u : d.units)
        out += "<tr>" + cell(std::to_string(u.address), "num") +
               cell(u.firmware ? std::to_string(*u.firmware) : esc(reporttexts::NoGrounds), "num") +
               cell(std::to_string(u.strokeTests.size()), "num") + cell(verdictBadge(u.verdict)) +
               cell(groundsList(u.grounds)) + "</tr>";
    return out + "</tbody></table>";
}

std::string sessions(const ReportData& d) {
    std::string out = "<h2>" + esc(reporttexts::SessionsHeading) + "</h2>";
    if (d.sessions.empty())
        return out + "<p>" + esc(reporttexts::NoSessions) + "</p>";
    out += "<table class=\"sessions\"><thead><tr>" + head(reporttexts::SessionStart) +
           head(reporttexts::SessionEnd) + head(reporttexts::SessionCommand) + head(reporttexts::SessionPort) +
           head(reporttexts::SessionProgram) + "</tr></thead><tbody>";
    for (const ReportSession& s : d.sessions)
        out += "<tr>" + cell(esc(DisplayTime(s.start)), "time") +
               cell(esc(DisplayTime(s.end)), "time") + cell(esc(s.command)) + cell(esc(s.port)) +
               cell(esc(s.program)) + "</tr>";
    return out + "</tbody></table>";
}

std::string signatures() {
    std::string out = "<h2>" + esc(reporttexts::SignaturesHeading) + "</h2><table class=\"signatures\">";
    for (const char* who : {reporttexts::SignedBy, reporttexts::AcceptedBy})
        out += std::string("<tr><td>") + esc(who) + "</td><td class=\"line\"></td><td>" +
               esc(reporttexts::DateLabel) +
               "</td><td class=\"short\"></td></tr><tr class=\"hint\"><td></td><td>" +
               esc(reporttexts::SignatureHint) + "</td><td></td><td></td></tr>";
    return out + "</table>";
}

// --- a unit ---------------------------------------------------------------------------------

std::string identity(const UnitReport& u) {
    const auto row = [](const std::string& label, const std::string& value) {
        return "<tr><th>" + esc(label) + "</th><td>" + esc(value) + "</td></tr>";
    };
    std::string out = "<table class=\"fields\"><tbody>";
    out += row(reporttexts::LineAddress, std::to_string(u.address));
    std::string firmware = reporttexts::Unknown;
    if (u.firmware) {
        firmware = std::to_string(*u.firmware);
        if (!zdevice::IsSupportedVersion(static_cast<unsigned>(*u.firmware)))
            firmware += std::string(" (") + reporttexts::NotSupported + ")";
    }
    out += row(std::string(reporttexts::ColumnFirmware) + ":", firmware);
    out +=
        "<tr class=\"group\"><th colspan=\"2\">" + esc(Heading(zdevice::DipHeading)) + "</th></tr>";
    if (u.dipWord) {
        const std::uint16_t w = *u.dipWord;
        out += row(zdevice::DipAddressCaption, std::to_string(zdevice::DipAddress(w)));
        out += row(zdevice::DipCoilVoltageCaption, zdevice::CoilVoltageText(w));
        out += row(zdevice::DipLimitSwitchCaption, zdevice::LimitSwitchTypeText(w));
    } else {
        out += "<tr><td colspan=\"2\">" + esc(reporttexts::Unknown) + "</td></tr>";
    }
    out += "</tbody></table>";
    if (u.dipWord && zdevice::DipAddress(*u.dipWord) != u.address)
        out += "<p class=\"warning\">" +
               esc(reporttexts::DipDiffers(zdevice::DipAddress(*u.dipWord), u.address)) + "</p>";
    return out;
}

std::string parameterValue(const std::optional<ParameterRead>& read, const std::string& name,
                           int slot) {
    if (!read)
        return esc(reporttexts::NoGrounds);
    const auto it = read->values.find(name);
    if (it == read->values.end())
        return esc(reporttexts::NoGrounds);
    const long long v = it->second;
    std::string out = std::to_string(v);
    if (slot == zdevice::IntermediateSetpointSlot)
        out += std::string(" (") + zdevice::IntermediateListTexts[v != 0 ? 1 : 0] + ")";
    else if (slot >= 0 && zdevice::SlotHasEdit(slot) &&
             !zdevice::SetpointInRange(static_cast<std::int32_t>(v), slot))
        out += std::string(" (") + reporttexts::OutOfRange + ")";
    return esc(out);
}

std::string parameters(const UnitReport& u) {
    std::string out = "<h3>" + esc(reporttexts::ParametersHeading) + "</h3>";
    if (!u.before)
        return out + "<p>" + esc(reporttexts::NoParameters) + "</p>";
    // The unit's parameters in screen order, then any name this program does not know.
    std::vector<std::string> names;
    std::set<std::string> all;
    for (const auto* r : {&*u.before, &*u.after})
        for (const auto& [n, v] : r->values)
            all.insert(n);
    for (const ParameterName& p : ParameterNames)
        if (all.erase(p.name))
            names.push_back(p.name);
    names.insert(names.end(), all.begin(), all.end());

    out += "<table class=\"parameters\"><thead><tr>" + head(reporttexts::ColumnRegister, "num") +
           head(reporttexts::ColumnParameter) + head(reporttexts::ColumnBefore) + head(reporttexts::ColumnAfter) +
           "</tr></thead><tbody>";
    for (const std::string& n : names) {
        const int slot = SlotByName(n);
        const auto b = u.before->values.find(n);
        const auto a = u.after->values.find(n);
        const bool changed =
            b == u.before->values.end() || a == u.after->values.end() || b->second != a->second;
        const std::string reg =
            slot >= 0 ? std::to_string(zdevice::SetpointSlots[slot].reg) : std::string();
        const std::string caption = slot >= 0 ? zdevice::SetpointSlots[slot].caption : n;
        out += std::string(changed ? "<tr class=\"changed\">" : "<tr>") + cell(reg, "num") +
               cell(esc(caption)) + cell(parameterValue(u.before, n, slot)) +
               cell(parameterValue(u.after, n, slot) +
                        (changed ? "<span class=\"tag\">" + esc(reporttexts::Changed) + "</span>" : ""),
                    "after") +
               "</tr>";
    }
    out += "</tbody></table>";
    out += "<p class=\"note\">" +
           esc(reporttexts::ParametersReadAt(DisplayTime(u.before->time), DisplayTime(u.after->time))) +
           "</p>";
    return out;
}

std::string actions(const UnitReport& u) {
    if (u.writes.empty() && u.commands.empty())
        return {};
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
        const zdevice::RemoteCommand* command = CommandByName(c.command);
        rows.push_back({c.time,
                        std::string(reporttexts::CommandSent) + " \"" +
                            (command ? command->caption : c.command) + "\"",
                        result(c.confirmed, c.error)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return RecordTimeMs(a.time).value_or(0) < RecordTimeMs(b.time).value_or(0);
    });
    std::string out = "<h3>" + esc(reporttexts::ActionsHeading) + "</h3><table><thead><tr>" +
                      head(reporttexts::ColumnTime) + head(reporttexts::ColumnAction) +
                      head(reporttexts::ColumnResult) + "</tr></thead><tbody>";
    for (const Row& r : rows)
        out += "<tr>" + cell(esc(DisplayTime(r.time)), "time") + cell(esc(r.action)) +
               cell(esc(r.result)) + "</tr>";
    return out + "</tbody></table>";
}

// The tick spacing that puts at most eight ticks on an axis up to `top` seconds.
double tickStep(double top) {
    for (double s : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0, 300.0})
        if (top / s <= 8)
            return s;
    return 600.0;
}

// One cycle of a stroke test drawn as bars: each step's measured time against its limit (or,
// for the hold-on, its set time), all cycles of the test on one scale.
std::string cycleDiagram(int cycle, const std::vector<const StrokeStep*>& steps, double axisTop,
                         double tick) {
    constexpr double Width = 680, X0 = 168, X1 = 604, Top = 22, RowH = 22;
    const double height = Top + RowH * static_cast<double>(steps.size()) + 26;
    const auto x = [&](double seconds) { return X0 + (X1 - X0) * seconds / axisTop; };
    const std::string title = std::string(reporttexts::Cycle) + " " + std::to_string(cycle);
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + coord(Width) +
                    " " + coord(height) + "\" role=\"img\" aria-label=\"" + esc(title) +
                    "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\" "
                    "font-size=\"11\">";
    s += "<text x=\"0\" y=\"13\" font-weight=\"700\">" + esc(title) + "</text>";
    const double bottom = Top + RowH * static_cast<double>(steps.size());
    for (double t = 0; t <= axisTop + 1e-9; t += tick) {
        const std::string xt = coord(x(t));
        s += "<line x1=\"" + xt + "\" y1=\"" + coord(Top - 2) + "\" x2=\"" + xt + "\" y2=\"" +
             coord(bottom + 3) + "\" stroke=\"" + (t == 0 ? "#555" : "#dedede") +
             "\" stroke-width=\"1\"/>";
        s += "<text x=\"" + xt + "\" y=\"" + coord(bottom + 16) +
             "\" text-anchor=\"middle\" fill=\"#444\" font-size=\"10\">" +
             esc(decimal(t, tick < 1 ? 1 : 0)) + "</text>";
    }
    s += "<text x=\"" + coord(X1 + 22) + "\" y=\"" + coord(bottom + 16) +
         "\" fill=\"#444\" font-size=\"10\">" + esc(reporttexts::SecondsUnit) + "</text>";
    std::string lastDirection;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const StrokeStep& st = *steps[i];
        const double y = Top + RowH * static_cast<double>(i);
        if (i > 0 && st.direction != lastDirection)
            s += "<line x1=\"0\" y1=\"" + coord(y) + "\" x2=\"" + coord(Width) + "\" y2=\"" +
                 coord(y) + "\" stroke=\"#bdbdbd\" stroke-width=\"0.8\"/>";
        lastDirection = st.direction;
        s += "<text x=\"" + coord(X0 - 8) + "\" y=\"" + coord(y + 15) + "\" text-anchor=\"end\">" +
             esc(StepCaption(st.step, st.direction)) + "</text>";
        double limitEnd = 0;
        if (st.limit && *st.limit > 0) {
            const double lx = x(static_cast<double>(*st.limit));
            s += "<rect x=\"" + coord(X0) + "\" y=\"" + coord(y + 3) + "\" width=\"" +
                 coord(lx - X0) +
                 "\" height=\"16\" fill=\"#f3f3f0\" stroke=\"#6f6f6f\" "
                 "stroke-width=\"1\" stroke-dasharray=\"4 2\"/>";
            limitEnd = lx;
        }
        s += "<rect x=\"" + coord(X0) + "\" y=\"" + coord(y + 7) + "\" width=\"" +
             coord(std::max(x(st.seconds) - X0, 1.0)) + "\" height=\"8\" fill=\"" +
             barColour(st.verdict) + "\"/>";
        // The time just after its bar; where the bar ends just short of the limit's edge, after
        // that edge, so that the figure does not sit on the line.
        double tx = std::max(x(st.seconds), X0 + 1) + 5;
        if (limitEnd > 0 && tx < limitEnd + 2 && tx + 32 > limitEnd)
            tx = limitEnd + 5;
        s += "<text x=\"" + coord(tx) + "\" y=\"" + coord(y + 15) + "\" fill=\"#1b1b1b\">" +
             esc(Seconds(st.seconds)) + "</text>";
    }
    return s + "</svg>";
}

std::string legend() {
    return "<p class=\"legend\"><svg width=\"26\" height=\"12\" viewBox=\"0 0 26 12\"><rect "
           "x=\"0\" "
           "y=\"2\" width=\"26\" height=\"8\" fill=\"#2e7d32\"/></svg> " +
           esc(reporttexts::DiagramLegendMeasured) +
           " &#160; <svg width=\"26\" height=\"14\" viewBox=\"0 0 26 14\"><rect x=\"0.5\" "
           "y=\"0.5\" width=\"25\" height=\"13\" fill=\"#f3f3f0\" stroke=\"#6f6f6f\" "
           "stroke-dasharray=\"4 2\"/></svg> " +
           esc(reporttexts::DiagramLegendLimit) + "</p>";
}

std::string strokeTest(const StrokeTest& t, std::size_t number) {
    std::string out = "<h3>" + esc(reporttexts::StrokeHeading) + " " + std::to_string(number) + " — " +
                      esc(DisplayTime(t.start)) + "</h3>";
    if (t.steps.empty()) {
        out += "<p>" + esc(reporttexts::NoSteps) + "</p>";
    } else {
        out += "<table class=\"stroke\"><thead><tr>" + head(reporttexts::ColumnCycle, "num") +
               head(reporttexts::ColumnDirection) + head(reporttexts::ColumnStep) +
               head(reporttexts::ColumnSeconds, "num") + head(reporttexts::ColumnLimit, "num") +
               head(reporttexts::ColumnStepVerdict) + "</tr></thead><tbody>";
        for (const StrokeStep& s : t.steps)
            out += "<tr>" + cell(std::to_string(s.cycle), "num") +
                   cell(esc(DirectionCaption(s.direction))) +
                   cell(esc(StepCaption(s.step, s.direction)) +
                        (s.partial ? " <span class=\"tag\">" + esc(reporttexts::PartialStep) + "</span>"
                                   : std::string())) +
                   cell(esc(Seconds(s.seconds)), "num") +
                   cell(s.limit ? std::to_string(*s.limit) : esc(reporttexts::NoGrounds), "num") +
                   "<td class=\"step " + esc(s.verdict) + "\">" +
                   esc(StepVerdictCaption(s.verdict)) + "</td></tr>";
        out += "</tbody></table>";
    }
    if (t.end) {
        std::string how = t.end->result == "ok"        ? reporttexts::StrokeEndOk
                          : t.end->result == "stopped" ? reporttexts::StrokeEndStopped
                                                       : reporttexts::StrokeEndFailed;
        how += "; " + reporttexts::CyclesDone(t.end->cycles);
        if (t.end->stopConfirmed)
            how += std::string("; ") +
                   (*t.end->stopConfirmed ? reporttexts::StopConfirmed : reporttexts::StopNotConfirmed);
        out += "<p>" + esc(how + ".") + "</p>";
        if (!t.end->reason.empty())
            out += std::string("<p") + (t.end->result == "ok" ? ">" : " class=\"warning\">") +
                   esc(t.end->reason) + "</p>";
    } else {
        out += "<p class=\"warning\">" + esc(reporttexts::NoStrokeEnd) + "</p>";
    }
    if (t.steps.empty())
        return out;

    // Cycles in the order first measured, all on the scale of the longest time or limit.
    std::vector<int> cycles;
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
    const double axisTop = std::ceil(top / tick - 1e-9) * tick;
    for (int c : cycles)
        out += "<figure>" + cycleDiagram(c, byCycle[c], axisTop, tick) + "</figure>";
    return out + legend();
}

std::string faults(const UnitReport& u) {
    std::string out = "<h3>" + esc(reporttexts::FaultsHeading) + "</h3>";
    if (u.faults.empty())
        return out + "<p>" + esc(reporttexts::NoFaults) + "</p>";
    out += "<table><thead><tr>" + head(reporttexts::ColumnFirstSeen) + head(reporttexts::ColumnLastSeen) +
           head(reporttexts::ColumnGroup) + head(reporttexts::ColumnEvent) + head(reporttexts::ColumnCount, "num") +
           "</tr></thead><tbody>";
    for (const FaultSeen& f : u.faults) {
        std::string group = f.group;
        std::string event = f.text;
        if (f.kind == "lost") {
            group = reporttexts::LinkGroup;
            event = std::string(reporttexts::UnitLost) + (f.text.empty() ? "" : ": " + f.text);
        } else if (f.kind == "found") {
            group = reporttexts::LinkGroup;
            event = reporttexts::UnitFound;
        }
        out += "<tr>" + cell(esc(DisplayTime(f.first)), "time") +
               cell(esc(DisplayTime(f.last)), "time") + cell(esc(group)) + cell(esc(event)) +
               cell(std::to_string(f.count), "num") + "</tr>";
    }
    return out + "</tbody></table>";
}

std::string health(const UnitReport& u) {
    if (u.health.empty())
        return {};
    std::string out = "<h3>" + esc(reporttexts::HealthHeading) + "</h3><table><thead><tr>" +
                      head(reporttexts::ColumnTime) + head(reporttexts::ColumnExchanges, "num") +
                      head(reporttexts::ColumnTimeouts, "num") + head(reporttexts::ColumnBadCrc, "num") +
                      head(reporttexts::ColumnWrongShape, "num") + head(reporttexts::ColumnMedianMs, "num") +
                      head(reporttexts::ColumnMaxMs, "num") + "</tr></thead><tbody>";
    const auto ms = [](const std::optional<double>& v) {
        return v ? decimal(*v, 1) : std::string(reporttexts::NoGrounds);
    };
    for (const LineHealth& h : u.health)
        out += "<tr>" + cell(esc(DisplayTime(h.time)), "time") +
               cell(std::to_string(h.exchanges), "num") + cell(std::to_string(h.timeouts), "num") +
               cell(std::to_string(h.badCrc), "num") + cell(std::to_string(h.wrongShape), "num") +
               cell(esc(ms(h.medianMs)), "num") + cell(esc(ms(h.maxMs)), "num") + "</tr>";
    return out + "</tbody></table>";
}

std::string unitSection(const UnitReport& u) {
    std::string out = "<section class=\"sheet unit\" id=\"unit-" + std::to_string(u.address) +
                      "\"><h2><span>" + esc(unitHeading(u)) + "</span>" + verdictBadge(u.verdict) +
                      "</h2>";
    out += identity(u);
    out += parameters(u);
    out += actions(u);
    if (u.strokeTests.empty()) {
        out += "<h3>" + esc(reporttexts::StrokeHeading) + "</h3><p>" + esc(reporttexts::NoStrokeTest) + "</p>";
    }
    for (std::size_t i = 0; i < u.strokeTests.size(); ++i)
        out += strokeTest(u.strokeTests[i], i + 1);
    out += faults(u);
    out += health(u);
    out += "<div class=\"conclusion\"><h3><span>" + esc(reporttexts::VerdictHeading) + "</span>" +
           verdictBadge(u.verdict) + "</h3>" +
           (u.grounds.empty() ? "<p>" + esc(reporttexts::NoRemarks) + "</p>" : groundsList(u.grounds)) +
           "</div>";
    return out + "</section>";
}

} // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string DisplayTime(const std::string& t) {
    // "YYYY-MM-DDTHH:MM:SS..." with a valid time after it.
    if (!RecordTimeMs(t))
        return t;
    return t.substr(8, 2) + "." + t.substr(5, 2) + "." + t.substr(0, 4) + " " + t.substr(11, 8);
}

std::string ReportHtml(const ReportData& d) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<title>" +
                      esc(reporttexts::DocumentTitle) + "</title><style>" + Style +
                      "</style></head><body><main><section class=\"sheet\"><header><h1>" +
                      esc(reporttexts::DocumentTitle) + "</h1>";
    if (!d.start.empty())
        out += "<p class=\"period\">" + esc(reporttexts::Period) + ": " + esc(period(d.start, d.end)) +
               "</p>";
    out += "</header>";
    out += summary(d);
    out += sessions(d);
    out += signatures() + "</section>";
    for (const UnitReport& u : d.units)
        out += unitSection(u);
    return out + "</main></body></html>\n";
}

} // namespace zcli
