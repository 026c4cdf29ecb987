// The function-16 write as the link runs it, fed with any answer: its result, its reason, the
// request it sends, when it gives up, and that its echo never passes for register values must
// be what the rules give for the same bytes.
//
// Input: peer behaviour, slave address, first register (2 bytes), register count, the values
// (2 bytes each, as they go on the line) for a count the link accepts, then the answer that
// the other end has put into the stream before the request goes out.
#include <cstring>

#include "fuzz/linkharness.h"

using namespace zfuzz;

namespace {

bool refused(const Head& h) {
    return h.count == 0 || h.count > 123;
}

Bytes request(const Head& h, const Bytes& values) {
    Bytes f = {h.addr,
               16,
               static_cast<std::uint8_t>(h.first >> 8),
               static_cast<std::uint8_t>(h.first & 0xFF),
               static_cast<std::uint8_t>(h.count >> 8),
               static_cast<std::uint8_t>(h.count & 0xFF),
               static_cast<std::uint8_t>((2 * h.count) & 0xFF)};
    f.insert(f.end(), values.begin(), values.end());
    AppendCrc(f);
    return f;
}

Verdict judge(const Head& h, const Bytes& values, const Bytes& answer) {
    Verdict v;
    v.endsAt = 0;
    if (refused(h)) {
        v.reason = reason::Refused;
        return v;
    }
    if (!Take(h, answer, 8, v) || !Whole(v))
        return v;
    // Length before echo; the echo is the whole head of the request.
    const Bytes& r = v.taken;
    if (r.size() != 8) {
        v.reason = reason::WriteLength(r.size());
        return v;
    }
    const Bytes sent = request(h, values);
    if (!std::equal(r.begin(), r.begin() + 6, sent.begin())) {
        v.reason = reason::Unexpected;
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
    const std::size_t valueBytes = refused(h) ? 0 : 2 * static_cast<std::size_t>(h.count);
    if (size < HeadSize + valueBytes)
        return 0;
    const Bytes values(data + HeadSize, data + HeadSize + valueBytes);
    const Bytes answer(data + HeadSize + valueBytes, data + size);
    const Verdict v = judge(h, values, answer);

    // The words handed over lie in memory exactly as their bytes go on the line.
    std::vector<std::uint16_t> words(h.count + 1u);
    if (!values.empty())
        std::memcpy(words.data(), values.data(), values.size());

    ztest::StreamPeer peer(HarnessCommTimeout);
    Deliver(peer, h, answer, data, size);
    zlink::ModbusSession s;
    Prime(s, h.addr);

    const int result =
        zlink::WriteMultipleRegisters(s, peer.handle(), h.first, words.data(), h.count);

    if (result != v.result)
        Fail("result", data, size);
    if (s.LastError != v.reason)
        Fail("reason", data, size);
    if (peer.clock().nowNs() != v.endsAt)
        Fail("end of the read on the stream's clock", data, size);
    if (h.peer != Peer::Gone && peer.received() != (v.exchanged ? request(h, values) : Bytes{}))
        Fail("request on the line", data, size);
    if (!v.taken.empty() && std::memcmp(s.RxFrame, v.taken.data(), v.taken.size()) != 0)
        Fail("bytes left in RxFrame", data, size);
    if (!v.exchanged && s.RxFrame[0] != 0xEE)
        Fail("RxFrame touched without an exchange", data, size);

    // A write's echo, confirmed or not, carries no register values; nor does the earlier read
    // answer it replaced.
    for (int k = -2; k <= 24; ++k)
        if (zlink::AnswerRegister(s, k) != 0)
            Fail("register value after a write", data, size);
    return 0;
}
