#include "tests/support/simprocess.h"

#include <chrono>
#include <fstream>
#include <thread>

// Reading the simulator's frame log, the same on every system: the file is written by the
// simulator and read here while it grows.
namespace ztest {
namespace {

using Clock = std::chrono::steady_clock;

} // namespace

std::vector<std::string> SimProcess::ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    // A line without its newline is still being written.
    while (std::getline(in, line)) {
        if (in.eof())
            break;
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SimProcess::WaitForFrames(const std::string& file, const std::string& kind,
                                                   std::size_t count, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<std::string> frames;
        for (const std::string& line : ReadLines(file)) {
            const auto first = line.find(' ');
            if (first == std::string::npos)
                continue;
            const auto second = line.find(' ', first + 1);
            if (line.compare(first + 1, second - first - 1, kind) == 0)
                frames.push_back(second == std::string::npos ? "" : line.substr(second + 1));
        }
        if (frames.size() >= count || Clock::now() >= deadline)
            return frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace ztest
