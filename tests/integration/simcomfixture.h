#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/portmapdir.h"
#include "tests/support/simprocess.h"

// The fixture of zrt1ctl's tests against zrt1-sim: a port map of the test's own, the simulator
// linked into it as COM1 with a frame log, and what the log says was written.
namespace ztest {

class SimOnCom1 : public ::testing::Test {
  protected:
    // Starts zrt1-sim with `args` as COM1, its frames logged to logFile.
    void startSim(std::vector<std::string> args) {
        logFile = dir.configHome() + "/frames.log";
        args.insert(args.end(), {"--com", "1", "--log", logFile});
        sim = std::make_unique<SimProcess>(args);
        ASSERT_TRUE(sim->started()) << sim->error();
    }
    // The requests the simulator received, as hex text.
    std::vector<std::string> requests() const {
        return SimProcess::WaitForFrames(logFile, "rx", 0, 0);
    }
    // The function-16 requests among them.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const std::string& f : requests())
            if (f.compare(3, 2, "10") == 0)
                out.push_back(f);
        return out;
    }

    PortMapDir dir;
    std::unique_ptr<SimProcess> sim;
    std::string logFile;
};

} // namespace ztest
