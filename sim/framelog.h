#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zsim {

// The --log file: one line per frame, "<ms since start> <kind> <hex bytes>", flushed at once
// so that a test can follow it while the simulator runs.
class FrameLog {
  public:
    FrameLog() = default;
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
    ~FrameLog();

    bool open(const std::string& path, std::chrono::steady_clock::time_point start);
    void write(const char* kind, const std::vector<std::uint8_t>& bytes);

  private:
    std::FILE* m_file = nullptr;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace zsim
