// zrt1ctl report's model: record lines in, per-unit data and verdicts out; the reader's
// refusals; the JSON that reads back; the HTML's escaping and marks.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/linetable.h"
#include "cli/record.h"
#include "cli/reportdata.h"
#include "cli/reporthtml.h"
#include "cli/reporttemplates.h"

namespace {

using nlohmann::json;
using zcli::Verdict;

// Record times of one morning, `s` seconds after 10:00.
std::string at(int s) {
    // Splits s into minutes and seconds after 10:00, so s = 75 gives 10:01:15.
    char b[64];
    std::snprintf(b, sizeof b, "2026-12-14T10:%02d:%02d.000+03:00", s / 60, s % 60);
    return b;
}

// Builds the head shared by every record. unit 0 leaves out the unit field, as session records
// need, and fields then add keys or replace them.
json rec(const std::string& kind, int s, int unit, json fields = json::object()) {
    json d = {{"record", "zrt1ctl-record"}, {"format", 1}, {"kind", kind}, {"time", at(s)}};
    if (unit)
        d["unit"] = unit;
    d.update(fields);
    return d;
}

json session(int s, const char* command) {
    return rec("session", s, 0, {{"command", command}, {"port", "COM3"}, {"program", "zrt1ctl"}});
}
json identity(int s, int unit, int firmware = 5, int dipAddress = 0) {
    // The DIP word defaults to the unit's own address and keeps only its low five bits, so 9 stays
    // 9.
    const int dip = dipAddress ? dipAddress : unit;
    return rec("identity", s, unit, {{"firmware", firmware}, {"dip", {{"word", dip & 31}}}});
}
json params(int s, int unit, int reachOpen, const char* when = "before") {
    return rec("parameters", s, unit,
               {{"when", when},
                {"values", {{"leave-closed", 10}, {"reach-open", reachOpen}, {"pause", 5}}}});
}
json step(int s, int unit, const char* dir, const char* st, double seconds, int limit,
          const char* verdict, int cycle = 1) {
    return rec("stroke", s, unit,
               {{"cycle", cycle},
                {"direction", dir},
                {"step", st},
                {"seconds", seconds},
                {"limit", limit},
                {"verdict", verdict}});
}
json end(int s, int unit, const char* result = "ok", json stopConfirmed = nullptr) {
    return rec("stroke_end", s, unit,
               {{"cycles", 1},
                {"result", result},
                {"reason", nullptr},
                {"stop_confirmed", stopConfirmed}});
}
json change(int s, int unit, const char* heading, const char* caption, bool on = true) {
    return rec("change", s, unit,
               {{"event", "indication"}, {"heading", heading}, {"caption", caption}, {"on", on}});
}

// A stroke test of one cycle on `unit` from second `s`, every step fitting but the one given.
std::vector<json> strokeTest(int s, int unit, const char* odd = "", const char* oddVerdict = "") {
    std::vector<json> out = {session(s, "stroke-test")};
    const char* steps[][2] = {{"open", "leave"},  {"open", "travel"},  {"open", "hold"},
                              {"close", "leave"}, {"close", "travel"}, {"close", "hold"}};
    // Each step and the end take the next second after the session's, so the records stay in time
    // order.
    int t = s;
    for (const auto& d : steps) {
        const std::string name = std::string(d[0]) + "." + d[1];
        // Every step takes 2.0 s against a limit of 10, and only the step named by odd, such as
        // "open.travel", gets oddVerdict.
        out.push_back(step(++t, unit, d[0], d[1], 2.0, 10, name == odd ? oddVerdict : "fits"));
    }
    out.push_back(end(++t, unit));
    return out;
}

// Writes one JSON object per line, each ending in a line feed, as a record file holds them.
std::string text(const std::vector<json>& lines) {
    std::string out;
    for (const json& l : lines)
        out += l.dump() + "\n";
    return out;
}

// Reads every file under its own name into one list and builds one model from it. Failures are
// reported with EXPECT, so the caller still gets whatever was built.
zcli::ReportData build(const std::vector<std::pair<std::string, std::vector<json>>>& files) {
    std::vector<zcli::RecordLine> lines;
    std::string error;
    for (const auto& [name, content] : files)
        EXPECT_TRUE(zcli::ReadRecordLines(text(content), name, lines, error)) << error;
    zcli::ReportData data;
    EXPECT_TRUE(zcli::BuildReport(lines, data, error)) << error;
    return data;
}

// Concatenates record lists, so each case below reads as the shared setup plus its test records.
std::vector<json> operator+(std::vector<json> a, const std::vector<json>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ReportVerdict, FromTheRecordsOfOneUnit) {
    const char* abnormal = "Контроль нештатных ситуаций";
    const char* blocking = "Причина блокировки команд";
    // The shared start of every case: a line session, unit 4's identity, and its parameters before
    // any test, with reach-open 30.
    const std::vector<json> seen = {session(0, "line"), identity(1, 4), params(1, 4, 30)};
    struct Case {
        const char* name;
        std::vector<json> lines;
        Verdict verdict;
        const char* ground; // a part of one ground; empty: no ground at all
    };
    // Only the latest test sets the verdict: an earlier test that exceeded is outweighed by a
    // later fitting one. A refused attempt after a fitting test, an interrupted test or a
    // broken-off record gives Remarks, and a switched-off limit counts as fitting.
    const Case cases[] = {
        {"every step fits", seen + strokeTest(100, 4), Verdict::Fit, ""},
        {"a tight margin", seen + strokeTest(100, 4, "open.travel", "tight"), Verdict::Remarks,
         "Открытие, Доход до КВО: мал запас (2,00 с; параметр 10 с)"},
        {"a limit exceeded", seen + strokeTest(100, 4, "close.travel", "exceeded"), Verdict::Unfit,
         "Закрытие, Доход до КВЗ: превышено"},
        {"a hold-on that differs", seen + strokeTest(100, 4, "close.hold", "differs"),
         Verdict::Unfit, "Дожим закрытия: отличается"},
        {"a limit switched off", seen + strokeTest(100, 4, "open.leave", "off"), Verdict::Fit, ""},
        {"no stroke test", seen, Verdict::Untested, "испытание хода не проводилось"},
        {"a failed test",
         seen + std::vector<json>{session(100, "stroke-test"),
                                  step(101, 4, "open", "leave", 11, 10, "exceeded"),
                                  end(102, 4, "failed", true)},
         Verdict::Unfit, "испытание хода не выполнено"},
        {"a test refused before any move",
         seen + std::vector<json>{session(100, "stroke-test"), end(101, 4, "failed")},
         Verdict::Untested, "испытание хода не выполнено"},
        {"a refused attempt after a test that fits",
         seen + strokeTest(100, 4) +
             std::vector<json>{session(200, "stroke-test"), end(201, 4, "failed")},
         Verdict::Remarks, "испытание хода не выполнено"},
        {"a stop not confirmed before the first step ended",
         seen + std::vector<json>{session(100, "stroke-test"), end(101, 4, "stopped", false)},
         Verdict::Unfit, "Стоп не подтвержден блоком"},
        {"a stop not confirmed",
         seen + std::vector<json>{session(100, "stroke-test"),
                                  step(101, 4, "open", "leave", 1, 10, "fits"),
                                  end(102, 4, "stopped", false)},
         Verdict::Unfit, "Стоп не подтвержден блоком"},
        {"a test stopped by the operator",
         seen + std::vector<json>{session(100, "stroke-test"),
                                  step(101, 4, "open", "leave", 1, 10, "fits"),
                                  end(102, 4, "stopped", true)},
         Verdict::Remarks, "испытание хода прервано"},
        {"a test whose record breaks off",
         seen + std::vector<json>{session(100, "stroke-test"),
                                  step(101, 4, "open", "leave", 1, 10, "fits")},
         Verdict::Remarks, "обрывается"},
        {"an earlier test exceeded, the latest fits",
         seen + strokeTest(100, 4, "open.travel", "exceeded") + strokeTest(200, 4), Verdict::Fit,
         ""},
        {"an earlier test fits, the latest exceeded",
         seen + strokeTest(100, 4) + strokeTest(200, 4, "open.travel", "exceeded"), Verdict::Unfit,
         "превышено"},
        {"parameters written after the test",
         seen + strokeTest(100, 4) +
             std::vector<json>{
                 rec("write", 300, 4,
                     {{"values", {{"reach-open", 12}}}, {"confirmed", true}, {"error", nullptr}})},
         Verdict::Remarks, "после последнего испытания"},
        {"a write the unit did not confirm",
         seen +
             std::vector<json>{rec("write", 50, 4,
                                   {{"values", {{"reach-open", 12}}},
                                    {"confirmed", false},
                                    {"error", "Блок не отвечает."}})} +
             strokeTest(100, 4),
         Verdict::Remarks, "запись параметров не подтверждена"},
        {"an abnormal situation seen",
         seen + strokeTest(100, 4) +
             std::vector<json>{change(300, 4, abnormal, "Не выполнено открытие")},
         Verdict::Remarks, "замечено: Не выполнено открытие"},
        {"a blocking fault seen",
         seen + strokeTest(100, 4) + std::vector<json>{change(300, 4, blocking, "Авария")},
         Verdict::Remarks, "замечено: Авария"},
        {"the valve's own motion is no fault",
         seen + strokeTest(100, 4) +
             std::vector<json>{change(300, 4, blocking, "Кран закрывается"),
                               change(301, 4, blocking, "Кран закрыт"),
                               change(302, 4, abnormal, "Не выполнено закрытие", false)},
         Verdict::Fit, ""},
        {"the unit lost on the line",
         seen + strokeTest(100, 4) +
             std::vector<json>{rec("lost", 300, 4, {{"reason", "Блок не отвечает."}}),
                               rec("found", 305, 4)},
         Verdict::Remarks, "связь с блоком терялась"},
        {"a DIP address other than the line's",
         std::vector<json>{session(0, "line"), identity(1, 4, 5, 9)} + strokeTest(100, 4),
         Verdict::Remarks, "адрес на DIP-переключателях другой"},
        {"a parameter out of range",
         std::vector<json>{session(0, "line"), identity(1, 4), params(1, 4, 2)} +
             strokeTest(100, 4),
         Verdict::Remarks, "Время дохода до КВО (3...255 c): вне диапазона"},
    };
    // Each case is a single file about a single unit, so exactly one UnitReport is expected.
    for (const Case& c : cases) {
        const zcli::ReportData d = build({{"a.jsonl", c.lines}});
        ASSERT_EQ(d.units.size(), 1u) << c.name;
        const zcli::UnitReport& u = d.units[0];
        // Verdicts are compared through their keys, so a failure prints readable text.
        EXPECT_EQ(zcli::VerdictKey(u.verdict), std::string(zcli::VerdictKey(c.verdict))) << c.name;
        // An empty ground means the unit must have no grounds at all. Otherwise any ground that
        // contains the text passes.
        if (*c.ground == 0) {
            EXPECT_TRUE(u.grounds.empty()) << c.name << ": " << u.grounds.front();
        } else {
            const bool found = std::any_of(u.grounds.begin(), u.grounds.end(), [&](auto& g) {
                return g.find(c.ground) != std::string::npos;
            });
            EXPECT_TRUE(found) << c.name << ": " << json(u.grounds).dump();
        }
    }
}

// Two commands on two lines at once, each with its own file: merged by time, each line still
// belongs to its own command, and a unit's first and last reads are its "before" and "after".
TEST(ReportMerge, InterleavedFilesKeepTheirSessions) {
    const std::vector<json> a = {session(0, "stroke-test"),
                                 identity(1, 3),
                                 params(1, 3, 30),
                                 step(4, 3, "open", "leave", 1.0, 10, "fits"),
                                 step(8, 3, "open", "travel", 3.0, 10, "fits"),
                                 end(9, 3)};
    // File b holds unit 7's stroke test with no stroke_end, then a set session at second 20 that
    // writes reach-open 14.
    const std::vector<json> b = {
        session(2, "stroke-test"),
        identity(3, 7),
        params(3, 7, 30),
        step(5, 7, "close", "leave", 1.5, 10, "fits"),
        session(20, "set"),
        params(21, 7, 30),
        rec("write", 22, 7,
            {{"values", {{"reach-open", 14}}}, {"confirmed", true}, {"error", nullptr}}),
        params(23, 7, 14, "after")};
    // Unknown kinds of a later program are passed over.
    const std::vector<json> c = {rec("weather", 6, 3, {{"rain", true}})};
    // The files are passed out of order. The model merges their lines by time, so the sessions
    // come out starting at 0, 2 and 20.
    const zcli::ReportData d = build({{"b.jsonl", b}, {"a.jsonl", a}, {"c.jsonl", c}});

    ASSERT_EQ(d.sessions.size(), 3u);
    EXPECT_EQ(d.sessions[0].start, at(0));
    EXPECT_EQ(d.sessions[0].end, at(9));
    EXPECT_EQ(d.sessions[1].start, at(2));
    // Session b ends at 5, its last line before the set session at 20; file a's lines at 4 and 8
    // do not stretch it.
    EXPECT_EQ(d.sessions[1].end, at(5));
    EXPECT_EQ(d.sessions[2].command, "set");
    EXPECT_EQ(d.start, at(0));
    // The report as a whole runs from the earliest record to the latest, 0 to 23.
    EXPECT_EQ(d.end, at(23));

    ASSERT_EQ(d.units.size(), 2u);
    const zcli::UnitReport& u3 = d.units[0];
    ASSERT_EQ(u3.strokeTests.size(), 1u);
    // Unit 3 keeps only the two steps from file a, even though b's step at 5 falls between them in
    // time.
    EXPECT_EQ(u3.strokeTests[0].steps.size(), 2u);
    EXPECT_TRUE(u3.strokeTests[0].end.has_value());
    const zcli::UnitReport& u7 = d.units[1];
    ASSERT_EQ(u7.strokeTests.size(), 1u);
    EXPECT_FALSE(u7.strokeTests[0].end.has_value()); // broken off
    // before is unit 7's first parameter read (at 3) and after is its last (at 23).
    EXPECT_EQ(u7.before->values.at("reach-open"), 30);
    EXPECT_EQ(u7.after->values.at("reach-open"), 14);
    EXPECT_EQ(u7.after->time, at(23));
}

TEST(ReportReader, RefusesWhatIsNotARecordNamingFileAndLine) {
    const std::string good = rec("found", 1, 3).dump();
    struct Case {
        std::string line;
        const char* says;
    };
    // The cases are: a missing closing brace, an array, no record field, format 2, no format at
    // all, and a time that cannot be read.
    const Case cases[] = {
        {"{\"record\": \"zrt1ctl-record\", \"format\": 1, \"kind\": \"found\"", "это не строка"},
        {"[1, 2]", "это не строка"},
        {R"({"kind": "found", "time": "2026-12-14T10:00:00.000Z", "unit": 3})", "это не строка"},
        {R"({"record": "zrt1ctl-record", "format": 2, "kind": "found", "time":
            "2026-12-14T10:00:00Z", "unit": 3})",
         "формат протокола 2 не поддерживается (поддерживается 1)"},
        {R"({"record": "zrt1ctl-record", "kind": "found", "time": "2026-12-14T10:00:00Z"})",
         "формат протокола ? не поддерживается"},
        {R"({"record": "zrt1ctl-record", "format": 1, "kind": "found", "time": "вчера"})",
         "это не строка"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        // The raw strings run over two source lines, so their line feeds are removed to make each
        // case one record line.
        line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
        std::vector<zcli::RecordLine> lines;
        std::string error;
        EXPECT_FALSE(zcli::ReadRecordLines(good + "\n\n" + line + "\n" + good + "\n", "day.jsonl",
                                           lines, error))
            << line;
        EXPECT_EQ(error.rfind("Файл day.jsonl, строка 3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }

    // A last line the writer did not finish (no line feed, not JSON) is passed over with a
    // warning; the same line in the middle, or a finished last line that is broken, is refused.
    {
        // Half of a valid line lacks its closing brace, so it is not JSON.
        const std::string torn = good.substr(0, good.size() / 2);
        std::vector<zcli::RecordLine> lines;
        std::vector<std::string> warnings;
        std::string error;
        // A last line with no line feed is skipped with exactly one warning, and the two good
        // lines are kept.
        EXPECT_TRUE(zcli::ReadRecordLines(good + "\n" + good + "\n" + torn, "day.jsonl", lines,
                                          error, &warnings))
            << error;
        EXPECT_EQ(lines.size(), 2u);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("Файл day.jsonl, строка 3: ", 0), 0u) << warnings[0];
        lines.clear();
        // The same torn text fails once a line feed ends it, or when a good line follows it.
        EXPECT_FALSE(zcli::ReadRecordLines(good + "\n" + torn + "\n", "day.jsonl", lines, error));
        EXPECT_FALSE(zcli::ReadRecordLines(torn + "\n" + good + "\n", "day.jsonl", lines, error));
    }

    // A known kind without a field it needs is refused when the model is built.
    std::vector<zcli::RecordLine> lines;
    std::string error;
    json bad = step(2, 3, "open", "leave", 1.0, 10, "fits");
    // The text "1,0" in place of a number gets past the reader, which checks only the record
    // frame, and fails once BuildReport reads the stroke fields.
    bad["seconds"] = "1,0";
    ASSERT_TRUE(zcli::ReadRecordLines(good + "\n" + bad.dump() + "\n", "day.jsonl", lines, error));
    zcli::ReportData d;
    EXPECT_FALSE(zcli::BuildReport(lines, d, error));
    EXPECT_EQ(error, "Файл day.jsonl, строка 2: в записи \"stroke\" неверное поле \"seconds\".");
}

TEST(ReportReader, TimesWithTheirOffsetsOrderAsInstants) {
    const auto ms = [](const char* t) { return zcli::RecordTimeMs(t); };
    // Times are counted in milliseconds since the start of 1970, UTC.
    EXPECT_EQ(ms("1970-01-01T00:00:00Z"), 0);
    // The offset is subtracted, so 03:00:00.250 at +03:00 is 00:00:00.250 UTC, which is 250.
    EXPECT_EQ(ms("1970-01-01T03:00:00.250+03:00"), 250);
    // A negative offset is added, so 10:00:00.5 at -01:30 is 11:30:00.500 UTC. A single fraction
    // digit counts as tenths.
    EXPECT_EQ(ms("2026-12-14T10:00:00.5-01:30"), *ms("2026-12-14T11:30:00.500Z"));
    // In the leap year 2000, 28 February to 1 March spans two days.
    EXPECT_EQ(ms("2000-03-01T00:00:00Z").value() - ms("2000-02-28T00:00:00Z").value(),
              2 * 86400000LL); // a leap year
    // Refused: empty text, a date alone, no offset, month 13, an offset without a colon, a dot
    // with no digits, and trailing text.
    for (const char* bad :
         {"", "2026-12-14", "2026-12-14T10:00:00", "2026-13-01T00:00:00Z",
          "2026-12-14T10:00:00+0300", "2026-12-14T10:00:00.Z", "2026-12-14T10:00:00Z junk"})
        EXPECT_FALSE(ms(bad).has_value()) << bad;
}

std::string readFixture(const char* name) {
    std::ifstream in(std::string(ZRT_REPORT_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The JSON of the records reads back into the same model: its HTML is the records' HTML, and
// its own JSON is the same document.
TEST(ReportJson, ReadsBackIntoTheSameDocument) {
    std::vector<zcli::RecordLine> lines;
    std::string error;
    ASSERT_TRUE(
        zcli::ReadRecordLines(readFixture("line-day.jsonl"), "line-day.jsonl", lines, error))
        << error;
    zcli::ReportData fromRecords;
    ASSERT_TRUE(zcli::BuildReport(lines, fromRecords, error)) << error;
    // The fixture holds four units, and the round trip below covers all of them.
    ASSERT_EQ(fromRecords.units.size(), 4u);

    const json first = zcli::ReportJson(fromRecords);
    zcli::ReportData fromJson;
    // Parsing the indented text, rather than passing the object, makes the reader see what a saved
    // file would hold.
    ASSERT_TRUE(zcli::ReportFromJson(json::parse(first.dump(2)), fromJson, error)) << error;
    // Writing the model read back gives the same text, and its HTML matches that of the records.
    EXPECT_EQ(zcli::ReportJson(fromJson).dump(2), first.dump(2));
    EXPECT_EQ(zcli::ReportHtml(fromJson), zcli::ReportHtml(fromRecords));

    // What is judged is judged again, not taken from the document.
    json edited = first;
    // Unit 0's verdict and grounds are overwritten; the equality below shows both are worked out
    // again from the unit's data.
    edited["units"][0]["verdict"] = "unfit";
    edited["units"][0]["grounds"] = {"вписано от руки"};
    ASSERT_TRUE(zcli::ReportFromJson(edited, fromJson, error)) << error;
    EXPECT_EQ(zcli::ReportJson(fromJson), first);

    struct Bad {
        const char* pointer;
        json value;
        const char* says;
    };
    // Each case changes one field: format 2, a record in place of a report, address 0, a second
    // unit given address 3 like the first, and a step time as text.
    const Bad bads[] = {
        {"/format", 2, "формат 2 не поддерживается"},
        {"/document", "zrt1ctl-record", "document"},
        {"/units/1/address", 0, "units.address"},
        {"/units/1/address", 3, "units.address"}, // the same unit twice
        {"/units/0/stroke_tests/0/steps/0/seconds", "быстро", "seconds"},
    };
    for (const Bad& b : bads) {
        json doc = first;
        // A JSON pointer reaches nested members and array items, such as the second unit's
        // address.
        doc[json::json_pointer(b.pointer)] = b.value;
        EXPECT_FALSE(zcli::ReportFromJson(doc, fromJson, error)) << b.pointer;
        // Each error message has to name the part that is wrong.
        EXPECT_NE(error.find(b.says), std::string::npos) << b.pointer << ": " << error;
    }
}

TEST(ReportHtml, EscapesWhatTheRecordsBringAndFetchesNothing) {
    // These fields carry markup, quotes and an ampersand, which must all come out escaped.
    std::vector<json> lines = {rec("session", 0, 0,
                                   {{"command", "line"},
                                    {"port", "/dev/<script>alert(1)</script>"},
                                    {"program", "zrt1ctl \"1\" & 'co'"}}),
                               identity(1, 5), params(1, 5, 30),
                               rec("lost", 2, 5, {{"reason", "<img src=x onerror=alert(1)>"}}),
                               params(3, 5, 12, "after")};
    // The parameters are read before with reach-open 30 and after with 12, so exactly one
    // parameter has changed.
    const std::string html = zcli::ReportHtml(build({{"a.jsonl", lines}}));
    EXPECT_NE(html.find("/dev/&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Double quote, ampersand and apostrophe are all escaped, the apostrophe as a numeric
    // reference.
    EXPECT_NE(html.find("zrt1ctl &quot;1&quot; &amp; &#39;co&#39;"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    // No tag brought in by the records may appear as a tag in the output.
    for (const char* tag : {"<script", "<img"})
        EXPECT_EQ(html.find(tag), std::string::npos) << tag;
    // A whole document refers to nothing outside itself.
    std::vector<zcli::RecordLine> day;
    std::string error;
    ASSERT_TRUE(zcli::ReadRecordLines(readFixture("line-day.jsonl"), "day", day, error));
    zcli::ReportData data;
    ASSERT_TRUE(zcli::BuildReport(day, data, error));
    const std::string whole = zcli::ReportHtml(data);
    // The whole fixture report loads nothing from outside: no scripts, images, style links,
    // frames, imports or fonts.
    for (const char* outside : {"<script", "<img", "<link", "<iframe", "<object",
                                "src=", "href=", "url(", "@import", "@font-face"})
        EXPECT_EQ(whole.find(outside), std::string::npos) << outside;
    // The templates put every value through the escaping: none of them is written as it is
    // ({{{x}}}, {{&x}}), and no tag changes the delimiters to hide one.
    for (const std::string& page : {zcli::templates::Report(), zcli::templates::ReportTimeline()})
        for (const char* raw : {"{{{", "{{&", "{{="})
            EXPECT_EQ(page.find(raw), std::string::npos) << raw;

    // The changed parameter is marked, the others are not.
    EXPECT_NE(html.find("<tr class=\"changed\"><td class=\"num\">15</td>"), std::string::npos);
    // The row numbered 13 is one of the unchanged parameters and must not carry the changed class.
    EXPECT_EQ(html.find("<tr class=\"changed\"><td class=\"num\">13</td>"), std::string::npos);
    // DisplayTime keeps the record's own local time and drops both the offset and the
    // milliseconds.
    EXPECT_EQ(zcli::DisplayTime("2026-12-14T09:05:07.123+03:00"), "14.12.2026 09:05:07");
}

// The terminal's line table and the document name a unit's firmware and line health with the
// same words, so that a figure read on site is found again in the record.
TEST(ReportHtml, SaysTheLineHealthInTheWordsOfTheLineTable) {
    std::vector<zcli::RecordLine> day;
    std::string error;
    ASSERT_TRUE(zcli::ReadRecordLines(readFixture("line-day.jsonl"), "day", day, error));
    zcli::ReportData data;
    ASSERT_TRUE(zcli::BuildReport(day, data, error));
    const std::string html = zcli::ReportHtml(data);
    // A unit with only an address set is enough to render the header line.
    zsession::LineUnit unit;
    unit.address = 3;
    zcli::LineTable table;
    // The header is the first rendered line, and width 0 puts no limit on it.
    const std::string header = table.render({unit}, 0).front();
    for (const char* word :
         {"Версия ПО", "Обменов", "Без ответа", "Ошибка CRC", "Неверный ответ"}) {
        EXPECT_NE(header.find(word), std::string::npos) << word << "\n" << header;
        // In the HTML, each word must appear as the heading of a number column.
        EXPECT_NE(html.find(std::string("<th class=\"num\">") + word + "</th>"), std::string::npos)
            << word;
    }
}

} // namespace
