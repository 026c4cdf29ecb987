/*
 * Serves Modbus read-holding (3) and write-multiple (16) request PDUs against one unit's register
 * array, building either a normal answer or an exception answer. Command words written over the
 * line go to the valve model that shares those registers. serve first brings the valve forward to
 * the request time, so reads see the state at that moment and commands act on a current model.
 * Once logEdges has been called, the valve's observer compares the registers with the last logged
 * copy and reports each changed group to the edge log.
 */
#include "sim/unit.h"

#include "device/dipword.h"
#include "device/firmware.h"
#include "device/indications.h"
#include "device/setpoints.h"
#include "device/valvestates.h"

namespace zsim {
namespace {

using namespace zdevice;

constexpr std::uint8_t FnReadHolding = 3;
constexpr std::uint8_t FnWriteMultiple = 16;

constexpr std::uint8_t ExIllegalFunction = 1;
constexpr std::uint8_t ExIllegalAddress = 2;
constexpr std::uint8_t ExIllegalValue = 3;

// Standard limits of one read and one write.
constexpr unsigned MaxReadCount = 125;
constexpr unsigned MaxWriteCount = 123;

// Timing parameters of a unit fresh from the factory, slots 0 to 7.
constexpr std::uint16_t DefaultSetpoints[] = {10, 10, 30, 30, 2, 2, 5, 100};

// An exception answer echoes the function code with its top bit set, followed by the code;
// function 16 becomes 0x90.
std::vector<std::uint8_t> Exception(std::uint8_t function, std::uint8_t code) {
    return {static_cast<std::uint8_t>(function | 0x80), code};
}

// Reads a big-endian 16-bit field: the bytes 0x01, 0x2C give 300.
unsigned Word(const std::uint8_t* p) {
    return static_cast<unsigned>(p[0] << 8 | p[1]);
}

// Whether the unit stores `value` in parameter register `reg`: the edit ranges for the slots
// with an edit, 0 for the reserved slot, 0 or 1 for the intermediate-state choice.
bool ParameterAccepted(int reg, unsigned value) {
    // Slots count from the first parameter register, so RegFirstSetpoint itself is slot 0.
    const int slot = reg - RegFirstSetpoint;
    if (slot == ReservedSetpointSlot)
        return value == 0;
    if (slot == IntermediateSetpointSlot)
        return value <= 1;
    return SetpointInRange(static_cast<std::int32_t>(value), slot);
}

} // namespace

// m_regs{} starts every register at 0, so only the fields set here differ from zero. The
// closed-switch bit then puts the valve at position 0, at rest.
Unit::Unit(int address, unsigned version) : m_address(address) {
    m_regs[RegIo] = IoClosedSwitch | IoSupply24V;
    m_regs[RegValveStateDetailed] = StateClosed;
    m_regs[RegValveStateShort] = StateClosed;
    m_regs[RegBlockReasons] = BlkClosed;
    m_regs[RegFirmwareVersion] = static_cast<std::uint16_t>(version);
    m_regs[RegDipWord] = DipBitsForAddress(address);
    for (int i = 0; i < 8; ++i)
        m_regs[static_cast<std::size_t>(RegFirstSetpoint + i)] = DefaultSetpoints[i];
    m_valve.syncFromRegisters();
}

// The sync also sets the valve's phase to rest and drops any move in progress, so presets belong
// before any command.
void Unit::preset(int reg, std::uint16_t value) {
    m_regs[static_cast<std::size_t>(reg)] = value;
    m_valve.syncFromRegisters();
}

// Resyncs because some positions depend on the stroke: with a stroke of 20 and neither switch set,
// the valve sits at 10.
void Unit::setStrokeTime(double seconds) {
    m_valve.setStrokeTime(seconds);
    m_valve.syncFromRegisters();
}

void Unit::setStuck() {
    m_valve.setStuck(true);
}

// The valve's own flag makes it refuse open and close on any firmware. The register bit is written
// only where the firmware reports it.
void Unit::setLocal() {
    m_valve.setLocal(true);
    if (IsAvailable(Availability::LocalControl, m_regs[RegFirmwareVersion]))
        m_regs[RegIo] |= IoLocalControl;
}

// The snapshot is taken now, so the defaults and presets already in place are not reported as
// changes.
void Unit::logEdges(EdgeLog& log) {
    m_edgeLog = &log;
    m_logged = m_regs;
    m_valve.setObserver([this](double when, std::uint16_t command) { logChanges(when, command); });
}

// Changes are measured against m_logged, so a register that changes and changes back between two
// calls is never reported. Other registers, such as the block reasons, are not logged but still go
// into the snapshot at the end.
void Unit::logChanges(double when, std::uint16_t command) {
    if (command != 0)
        m_edgeLog->command(when, m_address, command);
    if (m_regs[RegIo] != m_logged[RegIo])
        m_edgeLog->io(when, m_address, m_regs[RegIo]);
    if (m_regs[RegAbnormal] != m_logged[RegAbnormal])
        m_edgeLog->abnormal(when, m_address, m_regs[RegAbnormal]);
    if (m_regs[RegValveStateDetailed] != m_logged[RegValveStateDetailed] ||
        m_regs[RegValveStateShort] != m_logged[RegValveStateShort])
        m_edgeLog->state(when, m_address, m_regs[RegValveStateDetailed],
                         m_regs[RegValveStateShort]);
    m_logged = m_regs;
}

int Unit::registerCount() const {
    return PollCountFor(m_regs[RegFirmwareVersion]);
}

// Advancing before dispatch makes every timed valve step up to `now` show in the registers. pdu[0]
// is read before any size check, so size must be at least 1.
std::vector<std::uint8_t> Unit::serve(const std::uint8_t* pdu, std::size_t size, double now) {
    m_valve.advance(now);
    switch (pdu[0]) {
    case FnReadHolding:
        return readRegisters(pdu, size);
    case FnWriteMultiple:
        return writeRegisters(pdu, size, now);
    default:
        return Exception(pdu[0], ExIllegalFunction);
    }
}

std::vector<std::uint8_t> Unit::readRegisters(const std::uint8_t* pdu, std::size_t size) {
    // A read request is exactly function, start and count: 5 bytes.
    if (size != 5)
        return Exception(FnReadHolding, ExIllegalValue);
    const unsigned first = Word(pdu + 1);
    const unsigned count = Word(pdu + 3);
    if (count < 1 || count > MaxReadCount)
        return Exception(FnReadHolding, ExIllegalValue);
    // With 22 registers, first 20 and count 2 pass (20 + 2 = 22), while count 3 gives illegal
    // address. The sum is at most 65535 + 125, so it cannot wrap.
    if (first + count > static_cast<unsigned>(registerCount()))
        return Exception(FnReadHolding, ExIllegalAddress);
    // The byte count is at most 2 × 125 = 250, so it fits in one byte.
    std::vector<std::uint8_t> answer{FnReadHolding, static_cast<std::uint8_t>(2 * count)};
    for (unsigned r = first; r < first + count; ++r) {
        answer.push_back(static_cast<std::uint8_t>(m_regs[r] >> 8));
        answer.push_back(static_cast<std::uint8_t>(m_regs[r] & 0xFF));
    }
    return answer;
}

std::vector<std::uint8_t> Unit::writeRegisters(const std::uint8_t* pdu, std::size_t size,
                                               double now) {
    // Six bytes make up the header (function, start, count, byte count); the values follow it.
    if (size < 6)
        return Exception(FnWriteMultiple, ExIllegalValue);
    const unsigned first = Word(pdu + 1);
    const unsigned count = Word(pdu + 3);
    const unsigned bytes = pdu[5];
    // All header fields must agree: count 2 needs a byte count of 4 and a total size of 10.
    if (count < 1 || count > MaxWriteCount || bytes != 2 * count || size != 6 + bytes)
        return Exception(FnWriteMultiple, ExIllegalValue);
    if (first + count > static_cast<unsigned>(registerCount()))
        return Exception(FnWriteMultiple, ExIllegalAddress);

    // Only the command word and the parameters can be written; the status words belong to the
    // unit. The whole write is checked before anything is stored, so a refused write changes
    // nothing.
    bool parameters = false;
    // Any register in the range below RegFirstSetpoint other than RegCommand refuses the whole
    // write.
    for (unsigned i = 0; i < count; ++i) {
        const int reg = static_cast<int>(first + i);
        if (reg != RegCommand && reg < RegFirstSetpoint)
            return Exception(FnWriteMultiple, ExIllegalAddress);
        if (reg >= RegFirstSetpoint) {
            if (!ParameterAccepted(reg, Word(pdu + 6 + 2 * i)))
                return Exception(FnWriteMultiple, ExIllegalValue);
            parameters = true;
        }
    }
    // The command word is held back so that it runs after the parameters from the same write are
    // stored, and the move it starts then uses the new timing.
    bool hasCommand = false;
    std::uint16_t command = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned reg = first + i;
        const auto value = static_cast<std::uint16_t>(Word(pdu + 6 + 2 * i));
        if (reg == RegCommand) {
            hasCommand = true;
            command = value;
        } else {
            m_regs[reg] = value;
        }
    }
    // The counter goes up once for each accepted write that touches a parameter, even when the
    // stored values are unchanged.
    if (parameters)
        ++m_regs[RegSetpointChangeCounter];
    if (hasCommand) {
        // The command word is taken at once and reads back as 0.
        m_regs[RegCommand] = 0;
        m_valve.command(command, now);
    }
    // The normal answer echoes the start and count from the request.
    return {FnWriteMultiple, pdu[1], pdu[2], pdu[3], pdu[4]};
}

} // namespace zsim
