// The precision of zrt1ctl stroke-test: zrt1-sim at real time and real byte timing (--pace)
// logs the true moments of its valve's edges (--edge-log); stroke-test --json measures the same
// moves over the line. Each measured step is set against the step the log gives, for several
// stroke times, and the errors are printed per step and in total.
//
//   stroke_bench [CYCLES [STROKE_SECONDS...]]   (default: 2 cycles; strokes 3, 6.5 and 12 s)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "device/commands.h"
#include "device/registers.h"
#include "tests/integration/ctlprocess.h"
#include "tests/support/portmapdir.h"
#include "tests/support/simprocess.h"

namespace {

constexpr int Unit = 4;

struct Step {
    std::string direction; // open | close
    std::string step;      // leave | travel | hold
    double seconds;
};

// The true steps of each move from the simulator's edge log: the solenoid on, the start switch
// off, the target switch on, the solenoid off.
std::vector<Step> TrueSteps(const std::string& file) {
    std::vector<Step> out;
    std::ifstream in(file);
    unsigned io = 0;
    bool first = true;
    double on = 0, left = 0, reached = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        double at = 0;
        int address = 0;
        std::string kind, value;
        words >> at >> address >> kind >> value;
        if (address != Unit || kind != "io")
            continue;
        const unsigned now = static_cast<unsigned>(std::stoul(value, nullptr, 16));
        if (first) {
            // Before its first change the valve rested: the switches as now, no solenoid on.
            first = false;
            io = now & ~static_cast<unsigned>(zdevice::IoOpenSolenoid | zdevice::IoCloseSolenoid);
        }
        for (int dir : {1, -1}) {
            const unsigned solenoid = dir > 0 ? zdevice::IoOpenSolenoid : zdevice::IoCloseSolenoid;
            const unsigned start = dir > 0 ? zdevice::IoClosedSwitch : zdevice::IoOpenSwitch;
            const unsigned target = dir > 0 ? zdevice::IoOpenSwitch : zdevice::IoClosedSwitch;
            const char* name = dir > 0 ? "open" : "close";
            if (!(io & solenoid) && (now & solenoid))
                on = at;
            if ((io & start) && !(now & start) && (now & solenoid)) {
                left = at;
                out.push_back({name, "leave", left - on});
            }
            if (!(io & target) && (now & target) && (now & solenoid)) {
                reached = at;
                out.push_back({name, "travel", reached - left});
            }
            if ((io & solenoid) && !(now & solenoid))
                out.push_back({name, "hold", at - reached});
        }
        io = now;
    }
    return out;
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 2;
    std::vector<double> strokes;
    for (int i = 2; i < argc; ++i)
        strokes.push_back(std::atof(argv[i]));
    if (strokes.empty())
        strokes = {3, 6.5, 12};

    std::map<std::string, std::vector<double>> errorsByStep; // |error| in ms
    std::vector<double> all;
    bool complete = true;
    std::printf("%-8s %-6s %-7s %-6s %10s %10s %9s\n", "stroke", "cycle", "move", "step", "true s",
                "measured", "error ms");
    for (const double stroke : strokes) {
        ztest::PortMapDir dir;
        const std::string edges = dir.configHome() + "/edges.log";
        char travel[32];
        std::snprintf(travel, sizeof travel, "%d=%g", Unit, stroke);
        // Hold-on 1 s each way, the shortest pause between moves.
        ztest::SimProcess sim({"--unit", std::to_string(Unit), "--travel-at", travel, "--pace",
                               "--com", "1", "--edge-log", edges, "--set", "17=1", "--set", "18=1",
                               "--set", "19=3"});
        if (!sim.started()) {
            std::fprintf(stderr, "zrt1-sim: %s\n", sim.error().c_str());
            return 1;
        }
        const ztest::CtlResult r =
            ztest::RunCtl({"stroke-test", "--port", "COM1", "-a", std::to_string(Unit), "--yes",
                           "--json", "--cycles", std::to_string(cycles)},
                          600000);
        sim.stop();
        if (r.status != 0) {
            std::fprintf(stderr, "stroke-test ended with %d: %s\n", r.status, r.err.c_str());
            return 1;
        }
        std::vector<nlohmann::json> measured;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json j = nlohmann::json::parse(line);
            if (j.contains("step"))
                measured.push_back(j);
        }
        const std::vector<Step> truth = TrueSteps(edges);
        if (truth.size() != measured.size()) {
            std::fprintf(stderr, "stroke %g s: %zu true steps, %zu measured\n", stroke,
                         truth.size(), measured.size());
            complete = false;
        }
        for (std::size_t i = 0; i < std::min(truth.size(), measured.size()); ++i) {
            const nlohmann::json& m = measured[i];
            if (m["direction"] != truth[i].direction || m["step"] != truth[i].step) {
                std::fprintf(stderr, "stroke %g s: step %zu out of order\n", stroke, i);
                return 1;
            }
            const double error = (m["seconds"].get<double>() - truth[i].seconds) * 1000;
            std::printf("%-8g %-6d %-7s %-6s %10.6f %10.3f %+9.1f\n", stroke, m["cycle"].get<int>(),
                        truth[i].direction.c_str(), truth[i].step.c_str(), truth[i].seconds,
                        m["seconds"].get<double>(), error);
            errorsByStep[truth[i].step].push_back(std::fabs(error));
            all.push_back(std::fabs(error));
        }
    }
    std::printf("\n|error| in ms     median    largest   steps\n");
    for (const auto& [step, errors] : errorsByStep)
        std::printf("%-14s %9.1f %10.1f %7zu\n", step.c_str(), Median(errors),
                    *std::max_element(errors.begin(), errors.end()), errors.size());
    if (!all.empty())
        std::printf("%-14s %9.1f %10.1f %7zu\n", "all", Median(all),
                    *std::max_element(all.begin(), all.end()), all.size());
    return complete ? 0 : 1;
}
