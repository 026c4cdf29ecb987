#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zsim {

struct UnitSpec {
    int address = 1;
    unsigned version = 5;
};

struct UnitTravel {
    int address = 1;
    double seconds = 10;
};

struct Preset {
    int reg = 0;
    std::uint16_t value = 0;
};

// Everything the command line can say.
struct Options {
    std::vector<std::string> links;   // --link PATH (repeatable)
    int com = 0;                      // --com N, 0: none
    std::string device;               // --device PATH, empty: a new pseudo-terminal
    std::vector<UnitSpec> units;      // --unit ADDR[:VERSION]; one unit at 1, firmware 5 if none
    std::vector<Preset> presets;      // --set REG=VALUE
    double timeScale = 1;             // --time-scale X
    double strokeSeconds = 10;        // --travel S
    std::vector<UnitTravel> travelAt; // --travel-at ADDR=S
    std::vector<int> localUnits;      // --local ADDR
    std::vector<int> stuckUnits;      // --stuck ADDR
    bool pace = false;                // --pace
    bool refuseWrites = false;        // --refuse-writes
    std::string logFile;              // --log FILE
    std::string edgeLogFile;          // --edge-log FILE
    double maxSeconds = 0;            // --max-seconds S, 0: no limit
    double dropProbability = 0;       // --drop P
    double badCrcProbability = 0;     // --bad-crc P
    int delayMs = 0;                  // --delay MS
    long long hangupAfter = -1;       // --hangup-after N, -1: never
    std::uint64_t seed = 0;           // --seed N
    bool seeded = false;
    int gapMs = 3; // --gap MS
    bool help = false;
    bool version = false; // --version
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error; // what was wrong, for the user
};

ParseResult ParseOptions(int argc, const char* const* argv);

// The text of --help.
const char* HelpText();

} // namespace zsim
