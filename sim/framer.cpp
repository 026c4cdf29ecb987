#include "sim/framer.h"

#include "sim/crc.h"

namespace zsim {
namespace {

constexpr std::size_t NotYetKnown = 0;
constexpr std::size_t UnknownFunction = static_cast<std::size_t>(-1);
// No RTU frame is longer than this.
constexpr std::size_t LongestFrame = 256;

// Length of the request that starts at `buf`, as far as its first bytes tell.
std::size_t ExpectedLength(const std::uint8_t* buf, std::size_t size) {
    if (size < 2)
        return NotYetKnown;
    switch (buf[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
        return 8;
    case 7:
    case 11:
    case 12:
    case 17:
        return 4;
    case 15:
    case 16:
        return size < 7 ? NotYetKnown : 9u + buf[6];
    default:
        return UnknownFunction;
    }
}

void AppendJunk(std::vector<Framer::Piece>& out, std::uint8_t byte) {
    if (out.empty() || out.back().frame)
        out.push_back({{}, false});
    out.back().bytes.push_back(byte);
}

} // namespace

std::vector<Framer::Piece> Framer::push(const std::uint8_t* data, std::size_t size) {
    m_buffer.insert(m_buffer.end(), data, data + size);
    return extract(false);
}

std::vector<Framer::Piece> Framer::silence() {
    return extract(true);
}

std::vector<Framer::Piece> Framer::extract(bool silent) {
    std::vector<Piece> out;
    std::size_t start = 0;
    const auto dropOne = [&] { AppendJunk(out, m_buffer[start++]); };
    while (start < m_buffer.size()) {
        const std::uint8_t* rest = m_buffer.data() + start;
        const std::size_t size = m_buffer.size() - start;
        const std::size_t need = ExpectedLength(rest, size);
        if (need == UnknownFunction) {
            // Only silence can end a frame of a function we cannot size.
            if (size > LongestFrame) {
                dropOne();
            } else if (!silent) {
                break;
            } else if (CrcMatches(rest, size)) {
                out.push_back({std::vector<std::uint8_t>(rest, rest + size), true});
                start = m_buffer.size();
            } else {
                dropOne();
            }
            continue;
        }
        if (need != NotYetKnown && need > LongestFrame) {
            dropOne(); // a byte count no request can carry
            continue;
        }
        if (need == NotYetKnown || size < need) {
            if (!silent)
                break;
            dropOne(); // truncated: look for a request further on
            continue;
        }
        if (CrcMatches(rest, need)) {
            out.push_back({std::vector<std::uint8_t>(rest, rest + need), true});
            start += need;
        } else {
            dropOne();
        }
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(start));
    return out;
}

} // namespace zsim
