#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zsim {

// Cuts the byte stream of the line into RTU request frames.
//
// A frame ends where its function says it must (8 bytes for reads and single writes, 9 plus the
// byte count for multiple writes) and carries a matching CRC. Bytes that do not start such a
// frame are cast off one at a time, so a request glued behind garbage is still found. When the
// line falls silent, whatever cannot be completed is searched the same way and then discarded:
// a truncated frame never swallows the next request.
class Framer {
  public:
    struct Piece {
        std::vector<std::uint8_t> bytes;
        bool frame; // true: a request with a good CRC; false: discarded bytes
    };

    // Takes bytes as they arrive; returns the pieces that are decided by now.
    std::vector<Piece> push(const std::uint8_t* data, std::size_t size);
    // The line has been silent for the frame gap: decides everything still held.
    std::vector<Piece> silence();

    bool holding() const { return !m_buffer.empty(); }

  private:
    std::vector<Piece> extract(bool silent);

    std::vector<std::uint8_t> m_buffer;
};

} // namespace zsim
