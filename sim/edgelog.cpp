/*
 * Writes the event lines of EdgeLog. Each event method formats its text into a 32-byte buffer and
 * hands it to write. write converts unit time to real seconds and flushes the line. Until open
 * succeeds, every call does nothing.
 */
#include "sim/edgelog.h"

namespace zsim {

EdgeLog::~EdgeLog() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool EdgeLog::open(const std::string& path, double timeScale) {
    m_file = std::fopen(path.c_str(), "w");
    // The scale is stored even when fopen fails.
    m_timeScale = timeScale;
    return m_file != nullptr;
}

void EdgeLog::write(double unitTime, int address, const char* what) {
    if (m_file == nullptr)
        return;
    // For example, unit time 20 at scale 10 prints 2.000000.
    std::fprintf(m_file, "%.6f %d %s\n", unitTime / m_timeScale, address, what);
    // Flushed per line so the file can be read while the simulator runs.
    std::fflush(m_file);
}

void EdgeLog::command(double unitTime, int address, std::uint16_t word) {
    char what[32];
    std::snprintf(what, sizeof what, "command %u", static_cast<unsigned>(word));
    write(unitTime, address, what);
}

void EdgeLog::io(double unitTime, int address, std::uint16_t value) {
    char what[32];
    std::snprintf(what, sizeof what, "io 0x%04x", static_cast<unsigned>(value));
    write(unitTime, address, what);
}

void EdgeLog::abnormal(double unitTime, int address, std::uint16_t value) {
    char what[32];
    std::snprintf(what, sizeof what, "abnormal 0x%04x", static_cast<unsigned>(value));
    write(unitTime, address, what);
}

void EdgeLog::state(double unitTime, int address, std::uint16_t detailed, std::uint16_t shortCode) {
    char what[32];
    std::snprintf(what, sizeof what, "state %u %u", static_cast<unsigned>(detailed),
                  static_cast<unsigned>(shortCode));
    write(unitTime, address, what);
}

} // namespace zsim
