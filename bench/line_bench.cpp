// The cycle time of `zrt1ctl line` on a line of 1, 8 and 32 units of zrt1-sim answering at the
// byte rate of 19200 baud (--pace): zrt1ctl runs as a process for a few seconds, and each unit's
// refresh period (the mean time between its accepted polls, from the summary of --json) is the
// time one round of the line takes. Beside it the time the frames need on the wire: a request of
// 8 bytes and an answer of 51 for a 23-register poll, 10 bits a byte, and 3.5 characters of
// silence after each frame.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/simprocess.h"

namespace {

// Runs zrt1ctl line for `seconds` and returns its standard output.
std::string runLine(const std::string& port, int units, double seconds) {
    char file[] = "/tmp/line_bench_XXXXXX";
    const int fd = mkstemp(file);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, STDOUT_FILENO);
        const std::string list = "1-" + std::to_string(units);
        execl(ZRT1CTL_PATH, "zrt1ctl", "line", "--port", port.c_str(), "-a", list.c_str(), "--json",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(static_cast<useconds_t>(seconds * 1e6));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    std::ifstream in(file);
    std::stringstream out;
    out << in.rdbuf();
    unlink(file);
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
    constexpr double byteMs = 10 * 1000.0 / 19200;
    const double wireMs = (8 + 51) * byteMs;   // one 23-register poll, both frames
    const double silenceMs = 2 * 3.5 * byteMs; // after the request and after the answer
    std::printf("one 23-register poll on the wire: %.1f ms, with the silences %.1f ms\n", wireMs,
                wireMs + silenceMs);
    for (int units : {1, 8, 32}) {
        std::vector<std::string> args = {"--pace"};
        for (int a = 1; a <= units; ++a)
            args.insert(args.end(), {"--unit", std::to_string(a)});
        ztest::SimProcess sim(args);
        if (!sim.started()) {
            std::printf("zrt1-sim: %s\n", sim.error().c_str());
            return 1;
        }
        const std::string out = runLine(sim.path(), units, seconds);
        double sum = 0, worst = 0, median = 0;
        int counted = 0;
        std::istringstream lines(out);
        for (std::string l; std::getline(lines, l);) {
            const auto j = nlohmann::json::parse(l, nullptr, false);
            if (!j.is_object() || j.value("event", "") != "summary" || j["period_ms"] == 0)
                continue;
            const double p = j["period_ms"].get<double>();
            sum += p;
            worst = std::max(worst, p);
            median += j["health"]["median_ms"].get<double>();
            ++counted;
        }
        if (counted != units) {
            std::printf("%d units: only %d were polled\n", units, counted);
            return 1;
        }
        std::printf("%2d units: cycle %.1f ms (slowest unit %.1f ms), %.1f ms a unit; answer "
                    "median %.1f ms; wire limit %.1f ms (%.1f with silences)\n",
                    units, sum / counted, worst, sum / counted / units, median / counted,
                    units * wireMs, units * (wireMs + silenceMs));
    }
    return 0;
}
