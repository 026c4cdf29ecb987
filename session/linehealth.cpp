#include "session/linehealth.h"

#include <algorithm>

namespace zsession {

void LineHealth::exchange(zlink::LinkFailure failure, double ms) {
    using zlink::LinkFailure;
    switch (failure) {
    case LinkFailure::None:
        break;
    case LinkFailure::NoAnswer:
        ++m_timeouts;
        break;
    case LinkFailure::BadCrc:
        ++m_badCrc;
        break;
    case LinkFailure::UnexpectedAnswer:
    case LinkFailure::WrongLength:
        ++m_wrongShape;
        break;
    default: // the port's own failures and refused requests are no exchange with the unit
        return;
    }
    ++m_exchanges;
    if (failure != LinkFailure::None)
        return;
    ++m_answered;
    m_maxMs = std::max(m_maxMs, ms);
    const int bin = std::clamp(static_cast<int>(ms / BinMs), 0, BinCount - 1);
    ++m_bins[static_cast<std::size_t>(bin)];
}

double LineHealth::medianMs() const {
    if (m_answered == 0)
        return 0;
    // The lower median: the bin that holds answer number ceil(n / 2) in order of time.
    const std::uint32_t wanted = (m_answered + 1) / 2;
    std::uint32_t seen = 0;
    for (int i = 0; i < BinCount; ++i) {
        seen += m_bins[static_cast<std::size_t>(i)];
        if (seen >= wanted)
            return std::min((i + 0.5) * BinMs, m_maxMs);
    }
    return m_maxMs;
}

} // namespace zsession
