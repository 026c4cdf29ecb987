#include "link/modbusrtu.h"

#include <chrono>
#include <cstring>

#include "link/linktexts.h"
#include "link/portmap.h"

namespace zlink {
namespace {

// The most registers one standard request may carry; anything more would not fit the frames.
constexpr std::uint16_t MaxReadCount = 125;
constexpr std::uint16_t MaxWriteCount = 123;

// Leaves the reason of a failure where it is seen: its kind for the program and its text for
// the operator, always both together.
void fail(ModbusSession& s, LinkFailure kind, const std::string& text) {
    s.LastFailure = kind;
    s.LastError = text;
}

void putCrc(std::uint8_t* frame, std::size_t length) {
    const std::uint16_t crc = ModbusCrc16(frame, length);
    frame[length] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[length + 1] = static_cast<std::uint8_t>(crc >> 8);
}

bool crcMatches(const std::uint8_t* frame, std::size_t length) {
    const std::uint16_t crc = ModbusCrc16(frame, length - 2);
    const std::uint16_t got =
        static_cast<std::uint16_t>(frame[length - 2] | (frame[length - 1] << 8));
    return crc == got;
}

// Address, function, first register and register count, each number high byte first.
void putHeader(std::uint8_t* frame, std::uint8_t addr, std::uint8_t function, std::uint16_t first,
               std::uint16_t count) {
    frame[0] = addr;
    frame[1] = function;
    frame[2] = static_cast<std::uint8_t>(first >> 8);
    frame[3] = static_cast<std::uint8_t>(first & 0xFF);
    frame[4] = static_cast<std::uint8_t>(count >> 8);
    frame[5] = static_cast<std::uint8_t>(count & 0xFF);
}

// The first two tests of every answer: enough bytes to hold a CRC, and the CRC right.
bool answerIsWhole(ModbusSession& s, int received) {
    if (received < 3) {
        fail(s, LinkFailure::NoAnswer, texts::NoAnswer);
        return false;
    }
    if (!crcMatches(s.RxFrame, static_cast<std::size_t>(received))) {
        fail(s, LinkFailure::BadCrc, texts::BadCrc);
        return false;
    }
    return true;
}

std::int64_t wallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void trace(const ModbusSession& s, TraceDirection direction, const std::uint8_t* bytes,
           std::size_t length, int result) {
    TraceEvent e;
    e.wallMs = wallMs();
    e.direction = direction;
    e.bytes = bytes;
    e.length = length;
    e.result = result;
    e.failure = result > 0 ? LinkFailure::None : s.LastFailure;
    e.reason = result > 0 ? nullptr : &s.LastError;
    s.Trace(s.TraceContext, e);
}

// Purge, send the request, then take the answer in one bounded read. Returns the number of
// answer bytes, or -1 after a port failure (reason set).
int exchange(ModbusSession& s, int port, std::size_t requestLength, std::size_t answerLength,
             std::size_t& received) {
    PurgeSerial(port);
    const IoResult written = WriteSerial(port, s.TxFrame, requestLength);
    if (s.Trace)
        trace(s, TraceDirection::Request, s.TxFrame, requestLength, 0);
    if (!written.ok) {
        fail(s, LinkFailure::Write, texts::WriteFailed);
        return -1;
    }
    const IoResult rx = ReadSerial(port, s.RxFrame, answerLength);
    received = rx.count;
    if (!rx.ok) {
        fail(s, LinkFailure::Read, texts::ReadFailed);
        return -1;
    }
    return static_cast<int>(rx.count);
}

} // namespace

std::uint16_t ModbusCrc16(const std::uint8_t* data, std::size_t length) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::string DevicePathText(const std::string& portName) {
    return "\\\\.\\" + portName;
}

int OpenCommDevice(ModbusSession& s, const std::string& devicePath, const std::string& shownPath) {
    const OpenResult r = OpenSerial(devicePath, TimeoutsFor(s.CommTimeout));
    switch (r.error) {
    case OpenError::None:
        break;
    case OpenError::Open:
        fail(s, LinkFailure::Open, texts::OpenFailedPrefix + shownPath + ".");
        break;
    case OpenError::LineSettings:
        fail(s, LinkFailure::LineSettings, texts::LineSettingsFailed);
        break;
    case OpenError::Timeouts:
        fail(s, LinkFailure::Timeouts, texts::TimeoutsFailed);
        break;
    }
    return r.handle;
}

int OpenCommPort(ModbusSession& s, const std::string& portName) {
    return OpenCommDevice(s, DeviceForPort(portName), DevicePathText(portName));
}

void CloseCommPort(ModbusSession& s) {
    CloseSerial(s.hComm);
    s.hComm = InvalidHandle;
}

namespace {

int readRegisters(ModbusSession& s, int port, std::uint16_t first, std::uint16_t count,
                  std::size_t& received) {
    s.RxRegisters = 0;
    if (count == 0 || count > MaxReadCount) {
        fail(s, LinkFailure::BadRequestSize, texts::BadRequestSize);
        return 0;
    }
    std::uint8_t* tx = s.TxFrame;
    putHeader(tx, s.MbAddr, 3, first, count);
    putCrc(tx, 6);
    const std::size_t expected = 5 + 2 * static_cast<std::size_t>(count);

    const int n = exchange(s, port, 8, expected, received);
    if (n < 0)
        return -1;
    if (!answerIsWhole(s, n))
        return 0;
    // Either the address or the function code echoed is enough here; the length test that
    // follows catches exception answers and answers of another size.
    if (s.RxFrame[0] != tx[0] && s.RxFrame[1] != 3) {
        fail(s, LinkFailure::UnexpectedAnswer, texts::UnexpectedAnswer);
        return 0;
    }
    if (static_cast<std::size_t>(n) != expected) {
        fail(s, LinkFailure::WrongLength, texts::ReadWrongLength(n, static_cast<int>(expected)));
        return 0;
    }
    s.RxRegisters = count;
    return count;
}

int writeRegisters(ModbusSession& s, int port, std::uint16_t first, const std::uint16_t* values,
                   std::uint16_t count, std::size_t& received) {
    s.RxRegisters = 0; // the echo about to be read is no read answer
    if (count == 0 || count > MaxWriteCount || values == nullptr) {
        fail(s, LinkFailure::BadRequestSize, texts::BadRequestSize);
        return 0;
    }
    std::uint8_t* tx = s.TxFrame;
    putHeader(tx, s.MbAddr, 16, first, count);
    tx[6] = static_cast<std::uint8_t>((2 * count) & 0xFF);
    std::memcpy(tx + 7, values, 2 * static_cast<std::size_t>(count));
    const std::size_t requestLength = 9 + 2 * static_cast<std::size_t>(count);
    putCrc(tx, requestLength - 2);

    constexpr std::size_t expected = 8;
    const int n = exchange(s, port, requestLength, expected, received);
    if (n < 0)
        return -1;
    if (!answerIsWhole(s, n))
        return 0;
    if (static_cast<std::size_t>(n) != expected) {
        fail(s, LinkFailure::WrongLength, texts::WriteWrongLength(n));
        return 0;
    }
    if (std::memcmp(s.RxFrame, tx, 6) != 0) {
        fail(s, LinkFailure::UnexpectedAnswer, texts::UnexpectedAnswer);
        return 0;
    }
    return count;
}

} // namespace

int ReadHoldingRegisters(ModbusSession& s, int port, std::uint16_t first, std::uint16_t count) {
    std::size_t received = 0;
    const int r = readRegisters(s, port, first, count, received);
    if (s.Trace)
        trace(s, TraceDirection::Answer, s.RxFrame, received, r);
    return r;
}

int WriteMultipleRegisters(ModbusSession& s, int port, std::uint16_t first,
                           const std::uint16_t* values, std::uint16_t count) {
    std::size_t received = 0;
    const int r = writeRegisters(s, port, first, values, count, received);
    if (s.Trace)
        trace(s, TraceDirection::Answer, s.RxFrame, received, r);
    return r;
}

std::uint16_t AnswerRegister(const ModbusSession& s, int k) {
    if (k < 0 || k >= s.RxRegisters)
        return 0;
    return static_cast<std::uint16_t>((s.RxFrame[3 + 2 * k] << 8) | s.RxFrame[4 + 2 * k]);
}

std::uint16_t ToWireOrder(std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value & 0xFF)};
    std::uint16_t wire;
    std::memcpy(&wire, bytes, 2);
    return wire;
}

} // namespace zlink
