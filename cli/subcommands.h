#pragma once

#include <string>
#include <vector>

#include "cli/unitlink.h"

// The sub-commands of zrt1ctl. Each returns the exit status (exitcodes.h).
namespace zcli {

int RunScan(const Target& target, bool json);
int RunStatus(const Target& target, bool json);
// `command` (a name of names.h, or empty) is sent once after the first accepted poll.
int RunWatch(const Target& target, bool json, const std::string& command);
int RunParams(const Target& target, bool json, const std::string& saveFile);

struct SetRequest {
    std::vector<std::string> assignments; // NAME=VALUE
    std::string loadFile;
    bool ignoreExtra = false;
    std::string recordFile;
};
int RunSet(const Target& target, bool json, const SetRequest& request);

int RunSend(const Target& target, bool json, const std::string& command,
            const std::string& recordFile);

// line: every unit of the line in turn, in a table updated in place.
struct LineRequest {
    std::vector<int> addresses; // empty: the units a search finds at start
    std::string recordFile;
};
int RunLine(const Target& target, bool json, const LineRequest& request);

// stroke-test: moves the valve on purpose and measures each step of each move.
struct StrokeRequest {
    bool yes = false;        // without it, only say what would be done
    std::string first;       // "open", "close" or empty: from where the valve stands
    int cycles = 1;          // full cycles: open and close, or close and open
    std::string suggest;     // margin for suggested limits; empty: no suggestion
    std::string recordFile;
};
int RunStrokeTest(const Target& target, bool json, const StrokeRequest& request);

// report: commissioning records into one document.
struct ReportRequest {
    std::vector<std::string> files;
    std::string output; // -o; empty: standard output
};
int RunReport(bool json, const ReportRequest& request);

} // namespace zcli
