#pragma once

// What the link's fuzz targets share: the input's leading fields, a session end behind a socket
// pair, and the rules of an answer written out once more, independently of the link's code, so
// that each verdict of the link can be compared with the verdict the rules give.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/modbusrtu.h"
#include "tests/support/streampeer.h"

namespace zfuzz {

using Bytes = std::vector<std::uint8_t>;

// The session's time-out while fuzzing, in ms: the bounds a read reaches on the stream's clock.
constexpr std::int32_t HarnessCommTimeout = 100;
constexpr std::int64_t Ms = 1000000;

// How the other end behaves around the answer.
enum class Peer {
    Stays,      // keeps the stream open: a short answer ends at a time-out
    EndsStream, // closes its sending side after the answer: a short answer meets the end
    Gone,       // has gone before the request: the request cannot be written
};

// Leading fields of every input: the peer's behaviour, the slave address, the first register
// and the register count (0 to 127, so that the refusal of a request too large also occurs).
struct Head {
    Peer peer = Peer::Stays;
    std::uint8_t addr = 0;
    std::uint16_t first = 0;
    std::uint16_t count = 0;
};
constexpr std::size_t HeadSize = 5;

inline Head ReadHead(const std::uint8_t* d) {
    Head h;
    h.peer = (d[0] & 3) == 1 ? Peer::EndsStream : (d[0] & 3) == 2 ? Peer::Gone : Peer::Stays;
    h.addr = d[1];
    h.first = static_cast<std::uint16_t>(d[2] << 8 | d[3]);
    h.count = static_cast<std::uint16_t>(d[4] % 128);
    return h;
}

// The line's CRC, bit by bit from its definition: start 0xFFFF, reflected polynomial 0xA001.
inline std::uint16_t Crc(const std::uint8_t* d, std::size_t n) {
    unsigned crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= d[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xA001u : 0u);
    }
    return static_cast<std::uint16_t>(crc);
}

inline void AppendCrc(Bytes& f) {
    const std::uint16_t crc = Crc(f.data(), f.size());
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
}

namespace reason {
inline const std::string WriteFailed = "Ошибка записи данных в СОМ-порт.";
inline const std::string ReadFailed = "Ошибка чтения данных из СОМ-порта.";
inline const std::string NoAnswer = "Таймаут ответа блока.";
inline const std::string BadCrc = "Ошибка контрольной суммы в ответе блока.";
inline const std::string Unexpected = "Неожиданный ответ блока.";
inline const std::string Refused = "Недопустимое число регистров в запросе.";
inline std::string ReadLength(std::size_t n, std::size_t e) {
    return "Неожиданный ответ блока, принято " + std::to_string(n) + " байт, ожидалось " +
           std::to_string(e) + " байт.";
}
inline std::string WriteLength(std::size_t n) {
    return "Неожиданный ответ блока (принято " + std::to_string(n) + " ожидалось 8).";
}
// Left in LastError before each call: a verdict that leaves the reason alone keeps it.
inline const std::string Untouched = "(untouched)";
} // namespace reason

// The result, the reason, and the answer bytes the read is to take from the stream.
struct Verdict {
    int result = 0;
    std::string reason = reason::Untouched;
    Bytes taken;             // what ends up in RxFrame
    std::int64_t endsAt = 0; // time on the stream's clock when the read ends
    bool exchanged = false;  // the request went on the line
};

// What reading `expected` bytes makes of an answer `answer` sent before the request: the bytes
// taken and when the read ends; -1 with the reason when the stream fails first.
inline bool Take(const Head& h, const Bytes& answer, std::size_t expected, Verdict& v) {
    v.exchanged = true;
    v.endsAt = 0;
    if (h.peer == Peer::Gone) {
        v.exchanged = false;
        v.result = -1;
        v.reason = reason::WriteFailed;
        return false;
    }
    const std::size_t n = answer.size() < expected ? answer.size() : expected;
    v.taken.assign(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(n));
    if (n == expected)
        return true;
    if (h.peer == Peer::EndsStream) {
        v.result = -1;
        v.reason = reason::ReadFailed;
        return false;
    }
    // Nothing at all: the total bound of 1 ms a byte plus the time-out plus 10 ms; after some
    // bytes: the gap limit, as all of them were there at once.
    v.endsAt = n == 0 ? (static_cast<std::int64_t>(expected) + HarnessCommTimeout + 10) * Ms
                      : HarnessCommTimeout * Ms;
    return true;
}

// The first two tests of every answer: enough bytes to hold a CRC, and a CRC that fits.
inline bool Whole(Verdict& v) {
    const Bytes& r = v.taken;
    if (r.size() < 3) {
        v.reason = reason::NoAnswer;
        return false;
    }
    const std::size_t n = r.size();
    if (Crc(r.data(), n - 2) != (r[n - 2] | r[n - 1] << 8)) {
        v.reason = reason::BadCrc;
        return false;
    }
    return true;
}

[[noreturn]] inline void Fail(const char* what, const std::uint8_t* data, std::size_t size) {
    std::fprintf(stderr, "link verdict differs from the rules: %s\ninput:", what);
    for (std::size_t i = 0; i < size; ++i)
        std::fprintf(stderr, " %02X", data[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

// The peer's part of one input: the answer put into the stream before the transaction, then
// the stream ended or the peer gone, as the input's leading field says.
inline void Deliver(ztest::StreamPeer& peer, const Head& h, const Bytes& answer,
                    const std::uint8_t* data, std::size_t size) {
    if (!peer.ok())
        Fail("no socket pair (descriptors leaking?)", data, size);
    peer.send(answer);
    if (h.peer == Peer::EndsStream)
        peer.endOfStream();
    if (h.peer == Peer::Gone)
        peer.hangUp();
}

// A session that still holds an accepted answer of 23 registers from an earlier read, so that
// a verdict that forgets to drop it shows.
inline void Prime(zlink::ModbusSession& s, std::uint8_t addr) {
    s.MbAddr = addr;
    s.LastError = reason::Untouched;
    for (auto& b : s.RxFrame)
        b = 0xEE;
    s.RxRegisters = 23;
}

// Register indexes that no answer of `count` registers carries.
inline std::vector<int> Outside(int count) {
    return {-1, -2, count, count + 1, 148, 1000, INT_MAX, INT_MIN};
}

} // namespace zfuzz
