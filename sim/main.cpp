// zrt1-sim: a simulated ZRT-1 valve control unit on a serial line of its own, for tests, demos
// and trying the tool without hardware. `zrt1-sim --help` tells how to use it.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "sim/edgelog.h"
#include "sim/framelog.h"
#include "sim/line.h"
#include "sim/options.h"
#include "sim/simulator.h"
#include "utils/versiontext.h"

namespace {

// Written only by the signal handler, and read by Simulator::run through a reference on every pass
// of its loop.
volatile int g_stop = 0;

// Does nothing but set the flag.
extern "C" void OnStopSignal(int) {
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv) {
    const zsim::ParseResult parsed = zsim::ParseOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "zrt1-sim: %s\nTry 'zrt1-sim --help' for more information.\n",
                     parsed.error.c_str());
        return 2;
    }
    const zsim::Options& options = parsed.options;
    if (options.help) {
        std::fputs(zsim::HelpText(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(zutils::VersionText("zrt1-sim").c_str(), stdout);
        return 0;
    }

    // With SIGPIPE ignored, a write to a line whose reader has gone returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // sa_flags stays zero, so no SA_RESTART: a stop signal interrupts the simulator's ppoll, which
    // then returns EINTR.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // Taken before anything is opened, so the frame log and the units' clocks share one origin.
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    zsim::Line line;
    const bool opened = options.device.empty() ? line.openPseudoTerminal(error)
                                               : line.openDevice(options.device, error);
    if (!opened) {
        std::fprintf(stderr, "zrt1-sim: %s\n", error.c_str());
        return 1;
    }
    zsim::Links links;
    for (const std::string& path : options.links) {
        if (!links.add(path, line.path(), error)) {
            std::fprintf(stderr, "zrt1-sim: %s\n", error.c_str());
            return 1;
        }
    }
    // com 0 means no port-map entry is made.
    if (options.com != 0 &&
        !links.add(zsim::Links::PortMapEntry(options.com), line.path(), error)) {
        std::fprintf(stderr, "zrt1-sim: %s\n", error.c_str());
        return 1;
    }
    zsim::FrameLog log;
    if (!options.logFile.empty() && !log.open(options.logFile, start)) {
        std::fprintf(stderr, "zrt1-sim: cannot write %s\n", options.logFile.c_str());
        return 1;
    }

    zsim::EdgeLog edges;
    if (!options.edgeLogFile.empty() && !edges.open(options.edgeLogFile, options.timeScale)) {
        std::fprintf(stderr, "zrt1-sim: cannot write %s\n", options.edgeLogFile.c_str());
        return 1;
    }

    // The simulator keeps references to line, log and edges, which are declared before it and so
    // outlive it.
    zsim::Simulator simulator(options, line, log, edges, start);
    // The first line of output is the contract with whoever started us: the line's path.
    std::printf("%s\n", line.path().c_str());
    std::fflush(stdout);

    // Returns 0 after a stop signal, the time limit or a hang-up, and 1 when the line fails.
    const int status = simulator.run(g_stop);
    line.close();
    links.remove();
    return status;
}
