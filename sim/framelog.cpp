/*
 * Writes the frame lines of FrameLog. Each line is stamped with the milliseconds since the start
 * point passed to open, not since open was called. write does nothing without an open file.
 */
#include "sim/framelog.h"

namespace zsim {

FrameLog::~FrameLog() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool FrameLog::open(const std::string& path, std::chrono::steady_clock::time_point start) {
    m_file = std::fopen(path.c_str(), "w");
    m_start = start;
    return m_file != nullptr;
}

void FrameLog::write(const char* kind, const std::vector<std::uint8_t>& bytes) {
    if (m_file == nullptr)
        return;
    // duration_cast truncates, so 12.9 ms prints as 12.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - m_start)
                        .count();
    std::fprintf(m_file, "%lld %s", static_cast<long long>(ms), kind);
    for (const std::uint8_t b : bytes)
        std::fprintf(m_file, " %02X", b);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

} // namespace zsim
