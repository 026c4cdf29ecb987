// The function-3 read as the link runs it, fed with any answer: its result, its reason, the
// bytes it leaves in RxFrame, when it gives up, and the register values it offers must be
// those the rules give for the same bytes.
//
// Input: peer behaviour, slave address, first register (2 bytes), register count, then the
// answer that the other end has put into the stream before the request goes out.
#include <cstring>

#include "fuzz/linkharness.h"

using namespace zfuzz;

namespace {

Bytes request(const Head& h) {
    Bytes f = {h.addr,
               3,
               static_cast<std::uint8_t>(h.first >> 8),
               static_cast<std::uint8_t>(h.first & 0xFF),
               static_cast<std::uint8_t>(h.count >> 8),
               static_cast<std::uint8_t>(h.count & 0xFF)};
    AppendCrc(f);
    return f;
}

Verdict judge(const Head& h, const Bytes& answer) {
    Verdict v;
    v.endsAt = 0;
    if (h.count == 0 || h.count > 125) {
        v.reason = reason::Refused;
        return v;
    }
    const std::size_t expected = 5 + 2 * static_cast<std::size_t>(h.count);
    if (!Take(h, answer, expected, v) || !Whole(v))
        return v;
    const Bytes& r = v.taken;
    // Address or function code echoed: one is enough.
    if (r[0] != h.addr && r[1] != 3) {
        v.reason = reason::Unexpected;
        return v;
    }
    if (r.size() != expected) {
        v.reason = reason::ReadLength(r.size(), expected);
        return v;
    }
    v.result = h.count;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HeadSize)
        return 0;
    const Head h = ReadHead(data);
    const Bytes answer(data + HeadSize, data + size);
    const Verdict v = judge(h, answer);

    ztest::StreamPeer peer(HarnessCommTimeout);
    Deliver(peer, h, answer, data, size);
    zlink::ModbusSession s;
    Prime(s, h.addr);

    const int result = zlink::ReadHoldingRegisters(s, peer.handle(), h.first, h.count);

    if (result != v.result)
        Fail("result", data, size);
    if (s.LastError != v.reason)
        Fail("reason", data, size);
    if (peer.clock().nowNs() != v.endsAt)
        Fail("end of the read on the stream's clock", data, size);
    if (h.peer != Peer::Gone && peer.received() != (v.exchanged ? request(h) : Bytes{}))
        Fail("request on the line", data, size);
    // The answer stays in RxFrame as received; a refused request leaves RxFrame alone.
    if (!v.taken.empty() && std::memcmp(s.RxFrame, v.taken.data(), v.taken.size()) != 0)
        Fail("bytes left in RxFrame", data, size);
    if (!v.exchanged && s.RxFrame[0] != 0xEE)
        Fail("RxFrame touched without an exchange", data, size);

    // Register values come only from an accepted answer, and only from its registers.
    const bool accepted = v.result == h.count && h.count > 0;
    for (int k = 0; k < h.count; ++k) {
        const std::uint16_t want =
            accepted ? static_cast<std::uint16_t>(v.taken[3 + 2 * k] << 8 | v.taken[4 + 2 * k]) : 0;
        if (zlink::AnswerRegister(s, k) != want)
            Fail("register value", data, size);
    }
    for (int k : Outside(h.count))
        if (zlink::AnswerRegister(s, k) != 0)
            Fail("register outside the answer", data, size);
    return 0;
}
