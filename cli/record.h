#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "session/pollcycle.h"

// The commissioning record: what zrt1ctl did and saw on a line, appended to a file as JSON lines
// (one object per line, written and flushed at once, so a record survives a crash or a pulled
// plug up to its last line). `zrt1ctl report` turns records into the commissioning document.
//
// Every line carries:
//   "record": RecordFormatName, "format": RecordFormatVersion,
//   "kind": one of the kinds below, "time": local time, ISO 8601 with milliseconds and offset,
//   "unit": the unit's address (absent in "session").
// The kinds and their own fields:
//   session        "command" (line, stroke-test, set, send), "port", "program" (name and version)
//   identity       "firmware", "dip" (the DIP word as `--json` prints it: word, address,
//                  coil_voltage, limit_switch, limit_switch_normally_closed); "supported":
//                  false for a unit whose firmware is refused (absent: supported)
//   parameters     "when" ("before": as first read; "after": read back after a write),
//                  "values" ({name: value} by zrt1ctl's parameter names, slots the unit has)
//   write          "values" ({name: value} as sent), "confirmed" (bool), "error" (text or null)
//   command        "command" (open, close, stop, reset), "confirmed" (bool), "error"
//   change         a change seen while polling, with the fields of `watch --json`'s events
//                  ("event": indication | valve_state | counter, and that event's fields)
//   lost, found    "reason" (text; lost only); without "unit": the port itself (the adapter),
//                  with "port"
//   health         "exchanges", "timeouts", "bad_crc", "wrong_shape", "median_ms", "max_ms"
//   stroke         one measured step, with the fields of `stroke-test --json`: "cycle",
//                  "direction" (open | close), "step" (leave | travel | hold), "seconds",
//                  "limit" (the parameter: a limit, or the hold-on's set time), "verdict" (fits |
//                  tight | exceeded | off | differs), and "partial": true for a step that did
//                  not run in full (a move from between the switches, a step the unit broke off)
//   stroke_end     "cycles" (completed), "result" (ok | stopped | failed; failed also for a
//                  test refused before any move), "reason" (text or null), "stop_confirmed"
//                  (bool or null when no stop was needed)
// A reader skips kinds it does not know, and refuses a format it does not know.
namespace zcli {

inline constexpr const char* RecordFormatName = "zrt1ctl-record";
constexpr int RecordFormatVersion = 1;

class Record {
  public:
    Record() = default;
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // Opens `path` for appending; an empty path leaves the record off (every write does
    // nothing). False, with the reason printed to standard error, when the file cannot be opened.
    bool open(const std::string& path);
    bool active() const { return m_file != nullptr; }

    // Appends one line of `kind` about `unit` (0: none) with `fields` added to the common ones.
    void write(const char* kind, int unit, nlohmann::json fields = nlohmann::json::object());

    // The first line of a command's record.
    void session(const char* command, const std::string& port);
    // "identity" and "parameters" of an accepted poll of the unit at `address`.
    void unit(int address, const zsession::PollState& state, const char* when = "before");

  private:
    std::FILE* m_file = nullptr;
};

// Local time now as the record writes it: "2026-12-13T15:40:01.123+03:00".
std::string RecordTime();

// The parameters of a register image by zrt1ctl's names, the slots the unit has.
nlohmann::json ParameterValues(const zsession::RegisterImage& regs, int setpointCount);

// A record time ("2026-12-13T15:40:01.123+03:00"; the fraction may be missing or longer, the
// offset may be "Z") as milliseconds since 1970 UTC; nothing when the text is not such a time.
std::optional<long long> RecordTimeMs(const std::string& text);

// One line of a record file as read back: the object, where it came from, and its time.
struct RecordLine {
    nlohmann::json doc;
    std::string file;
    int line = 0; // 1 for the first line of the file
    long long timeMs = 0;
};

// Reads the record lines of one file's text (blank lines are passed over). False, with `error`
// naming the file and the line, at the first line that is not a record of this program or is
// of a format version this reader does not know. A last line cut off before its end (the
// writer stopped mid-line: a crash, a full disk, a pulled plug) is passed over, with a warning
// in `warnings`: everything written before it still counts.
bool ReadRecordLines(const std::string& text, const std::string& file, std::vector<RecordLine>& out,
                     std::string& error, std::vector<std::string>* warnings = nullptr);

} // namespace zcli
