#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/record.h"

// What `zrt1ctl report` knows about a line: the commissioning records merged in time order and
// gathered per unit, and each unit's verdict. The HTML document and the JSON data are both
// written from this one model; the JSON reads back into the same model.
namespace zcli {

// One run of a zrt1ctl command, from its "session" line to the last line it wrote.
struct ReportSession {
    std::string command;
    std::string port;
    std::string program;
    std::string start; // record times as written
    std::string end;
};

// Parameter values by zrt1ctl's names ("reach-open", ...).
using ParameterMap = std::map<std::string, long long>;

struct ParameterRead {
    std::string time;
    ParameterMap values;
};

struct ParameterWrite {
    std::string time;
    ParameterMap values; // as sent
    bool confirmed = false;
    std::string error; // empty: none
};

struct CommandSend {
    std::string time;
    std::string command; // open, close, stop, reset
    bool confirmed = false;
    std::string error;
};

// One measured step of a stroke test.
struct StrokeStep {
    std::string time;
    int cycle = 0;
    std::string direction; // open, close
    std::string step;      // leave, travel, hold
    double seconds = 0;
    std::optional<long long> limit; // the parameter the step is judged by, in seconds
    std::string verdict;            // fits, tight, exceeded, off, differs
    bool partial = false;           // the step was broken off before its end
};

struct StrokeEnd {
    std::string time;
    int cycles = 0;
    std::string result; // ok, stopped, failed
    std::string reason;
    std::optional<bool> stopConfirmed; // none: no stop was needed
};

// The steps one stroke-test command measured on a unit, and how it ended (nothing when the
// record breaks off before its end).
struct StrokeTest {
    std::string start;
    std::vector<StrokeStep> steps;
    std::optional<StrokeEnd> end;
};

// A fault or a loss of the line seen on a unit; the same one seen again is counted.
struct FaultSeen {
    std::string kind;  // indication, lost, found
    std::string group; // the indication group's heading; empty for lost and found
    std::string text;  // the indication's caption; the reason of a loss
    std::string first; // times
    std::string last;
    int count = 0;
};

// The line health summary of a `line` command for one unit.
struct LineHealth {
    std::string time;
    long long exchanges = 0;
    long long timeouts = 0;
    long long badCrc = 0;
    long long wrongShape = 0;
    std::optional<double> medianMs;
    std::optional<double> maxMs;
};

enum class Verdict { Fit, Remarks, Unfit, Untested };

struct UnitReport {
    int address = 0;
    std::optional<int> firmware;          // latest identity
    std::optional<std::uint16_t> dipWord; // latest identity
    std::optional<ParameterRead> before;  // the first parameters read
    std::optional<ParameterRead> after;   // the last parameters read
    std::vector<ParameterWrite> writes;
    std::vector<CommandSend> commands;
    std::vector<StrokeTest> strokeTests;
    std::vector<FaultSeen> faults;
    std::vector<LineHealth> health;

    // Judged from the above (JudgeUnit).
    Verdict verdict = Verdict::Untested;
    std::vector<std::string> grounds;
};

struct ReportData {
    std::vector<ReportSession> sessions;
    std::string start; // first and last record time of all files
    std::string end;
    std::vector<UnitReport> units; // by address
};

// Builds the model from the lines of several record files (any order: they are merged by time,
// lines of one instant keeping their file order). False, with `error` naming the file and line,
// when a line of a known kind lacks a field it needs; kinds not known here are passed over.
bool BuildReport(std::vector<RecordLine> lines, ReportData& out, std::string& error);

// The verdict of a unit and its grounds, from its data:
//   not tested:  no stroke test recorded, or only attempts that measured nothing (refused);
//   unfit:       in the latest stroke test a step exceeded its limit or a hold-on differs from
//                its set time, the test failed, or its stop was not confirmed;
//   with remarks: a step with a tight margin, a test stopped or broken off, parameters written
//                after the latest test, a write or command not confirmed, a value out of range,
//                faults seen, the line lost, an unsupported firmware, a DIP address other than
//                the line address;
//   fit:         none of these.
// Earlier stroke tests stay in the document but are not judged: the latest shows the valve as
// it was left.
void JudgeUnit(UnitReport& unit);

// The model as one JSON document, and back. Reading recomputes what is judged rather than trust
// it, so the JSON of a JSON is the same document and the report of a JSON is that of the records
// it came from. False, with `error`, when the document is not such data.
inline constexpr const char* ReportDataName = "zrt1ctl-report";
constexpr int ReportDataVersion = 1;
nlohmann::json ReportJson(const ReportData& data);
bool ReportFromJson(const nlohmann::json& doc, ReportData& out, std::string& error);

// Keys of the verdicts in the JSON ("fit", ...) and their words in the document.
const char* VerdictKey(Verdict v);
const char* VerdictText(Verdict v);

// Captions as the unit's own screens name them: "Открытие"; "Доход до КВО"; the step's
// verdict word ("в норме"). Unknown keys come back as they are.
std::string DirectionCaption(const std::string& direction);
std::string StepCaption(const std::string& step, const std::string& direction);
std::string StepVerdictCaption(const std::string& verdict);

} // namespace zcli
