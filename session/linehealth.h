#pragma once

#include <array>
#include <cstdint>

#include "link/linkfailure.h"

// The health of one unit's part of the line, kept from the start of a run: how many exchanges
// were made with it and how each one ended, and how long its answers took. A unit with bad
// wiring or a missing terminator shows in these numbers (time-outs, checksum errors, answers of
// the wrong shape, slow or uneven answers) before it fails outright.
namespace zsession {

class LineHealth {
  public:
    // Response times are kept as a histogram of this resolution up to MaxKeptMs; a slower
    // answer falls into the last bin (and still counts for the largest time, kept exactly).
    static constexpr double BinMs = 0.1;
    static constexpr int MaxKeptMs = 500;

    // One exchange with the unit: the failure the link reported (None: answered as asked) and
    // the time from the request to the end of the answer or of the wait for it. A port failure
    // is the adapter's, not the unit's, and is not counted; neither is a request refused before
    // it was sent.
    void exchange(zlink::LinkFailure failure, double ms);

    std::uint32_t exchanges() const { return m_exchanges; }
    std::uint32_t timeouts() const { return m_timeouts; }
    std::uint32_t badCrc() const { return m_badCrc; }
    std::uint32_t wrongShape() const { return m_wrongShape; } // unexpected answer or length
    // Answered exchanges: those whose response time is kept.
    std::uint32_t answered() const { return m_answered; }
    // Median and largest response time of the answered exchanges, in ms; 0 before the first.
    // The median is the middle of its histogram bin.
    double medianMs() const;
    double maxMs() const { return m_maxMs; }

  private:
    static constexpr int BinCount = static_cast<int>(MaxKeptMs / BinMs) + 1;

    std::uint32_t m_exchanges = 0;
    std::uint32_t m_timeouts = 0;
    std::uint32_t m_badCrc = 0;
    std::uint32_t m_wrongShape = 0;
    std::uint32_t m_answered = 0;
    double m_maxMs = 0;
    std::array<std::uint32_t, BinCount> m_bins{};
};

} // namespace zsession
