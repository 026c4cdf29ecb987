#include "link/linktrace.h"

#include <cstdio>
#include <ctime>

namespace zlink {
namespace {

// The outcome's word in the trace, for each kind of failure.
const char* labelOf(LinkFailure failure) {
    switch (failure) {
    case LinkFailure::None:
        return "ok";
    case LinkFailure::Open:
    case LinkFailure::LineSettings:
    case LinkFailure::Timeouts:
    case LinkFailure::Write:
    case LinkFailure::Read:
        return "port failure";
    case LinkFailure::NoAnswer:
        return "time-out";
    case LinkFailure::BadCrc:
        return "CRC error";
    case LinkFailure::UnexpectedAnswer:
        return "unexpected answer";
    case LinkFailure::WrongLength:
        return "wrong length";
    case LinkFailure::BadRequestSize:
        return "refused";
    }
    return "port failure";
}

} // namespace

std::string FormatTraceLine(const TraceEvent& e) {
    const std::time_t seconds = static_cast<std::time_t>(e.wallMs / 1000);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds); // the thread-safe form of the Windows run-time library
#else
    localtime_r(&seconds, &local);
#endif
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(e.wallMs % 1000));

    std::string line = stamp;
    line += e.direction == TraceDirection::Request ? " -> " : " <- ";
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < e.length; ++i) {
        if (i > 0)
            line += ' ';
        line += digits[e.bytes[i] >> 4];
        line += digits[e.bytes[i] & 0x0F];
    }
    if (e.direction == TraceDirection::Request)
        return line;

    if (e.length == 0)
        line += "(nothing)";
    line += " | ";
    line += labelOf(e.failure);
    if (e.result > 0) {
        line += ", registers: " + std::to_string(e.result);
    } else if (e.reason) {
        line += ": " + *e.reason;
    }
    return line;
}

} // namespace zlink
