#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/edgelog.h"
#include "sim/valve.h"

namespace zsim {

// One simulated ZRT-1 on the line: its holding registers, the Modbus functions it serves
// (3 and 16) and the valve it drives.
class Unit {
  public:
    // A unit at Modbus `address` reporting firmware `version`, valve closed, 24 V coils,
    // normally-open limit switches and everyday timing parameters.
    Unit(int address, unsigned version);
    // The valve works on this unit's own registers, so a unit stays where it was made.
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    int address() const { return m_address; }

    // Overwrites a register after the defaults (any register, including the version and the
    // DIP word); the valve then takes its position from the limit-switch bits.
    void preset(int reg, std::uint16_t value);
    void setStrokeTime(double seconds);
    // A valve that never reaches the limit switch it travels to.
    void setStuck();
    // Local control: open and close from the line are not carried out; firmware 3 and up
    // report it in register 1 bit 15. Set after the presets, so a preset of register 1 keeps it.
    void setLocal();
    // From now on every command carried out and every change of registers 1 to 4 goes to `log`
    // at the model's moment of it.
    void logEdges(EdgeLog& log);

    // Registers the unit has: 22 below firmware 4, 23 from it (follows register 8).
    int registerCount() const;
    std::uint16_t reg(int r) const { return m_regs[static_cast<std::size_t>(r)]; }

    // Serves one request PDU (function code first) at unit time `now` and returns the answer
    // PDU: the normal answer or an exception.
    std::vector<std::uint8_t> serve(const std::uint8_t* pdu, std::size_t size, double now);

    void advance(double now) { m_valve.advance(now); }
    double nextEvent() const { return m_valve.nextEvent(); }

  private:
    std::vector<std::uint8_t> readRegisters(const std::uint8_t* pdu, std::size_t size);
    std::vector<std::uint8_t> writeRegisters(const std::uint8_t* pdu, std::size_t size, double now);
    void logChanges(double when, std::uint16_t command);

    int m_address;
    Registers m_regs{};
    Valve m_valve{m_regs};
    EdgeLog* m_edgeLog = nullptr;
    Registers m_logged{}; // the registers as the edge log last told them
};

} // namespace zsim
