#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zsim {

// The --edge-log file: the true moments of what the units do, for measuring how closely a
// master sees them. One line per event, written and flushed at once:
//   <seconds> <address> command <word>      a command word the unit carried out
//   <seconds> <address> io 0x<hhhh>         register 1 changed to this value
//   <seconds> <address> abnormal 0x<hhhh>   register 4 changed to this value
//   <seconds> <address> state <r2> <r3>     registers 2 and 3 changed to these codes
// <seconds> is the model's own moment of the event in real seconds since the simulator
// started (unit time divided by the time scale), with 6 decimals; numbers are decimal unless
// marked 0x (then four lower-case hex digits).
class EdgeLog {
  public:
    EdgeLog() = default;
    EdgeLog(const EdgeLog&) = delete;
    EdgeLog& operator=(const EdgeLog&) = delete;
    ~EdgeLog();

    // `timeScale`: how much faster than real time the units' clock runs.
    bool open(const std::string& path, double timeScale);

    // Each takes the event's moment in unit time.
    void command(double unitTime, int address, std::uint16_t word);
    void io(double unitTime, int address, std::uint16_t value);
    void abnormal(double unitTime, int address, std::uint16_t value);
    void state(double unitTime, int address, std::uint16_t detailed, std::uint16_t shortCode);

  private:
    void write(double unitTime, int address, const char* what);

    std::FILE* m_file = nullptr;
    double m_timeScale = 1;
};

} // namespace zsim
