#include "link/linktrace.h"

#include <cstdio>
#include <ctime>

#include "link/linktexts.h"

namespace zlink {
namespace {

// The kind of outcome, told from the result and the reason the transaction left.
const char* outcomeOf(const TraceEvent& e) {
    if (e.result > 0)
        return "ok";
    if (e.result < 0)
        return "port failure";
    const std::string& reason = e.reason ? *e.reason : std::string();
    if (reason == texts::NoAnswer)
        return "time-out";
    if (reason == texts::BadCrc)
        return "CRC error";
    if (reason == texts::UnexpectedAnswer)
        return "unexpected answer";
    if (reason == texts::BadRequestSize)
        return "refused";
    return "wrong length";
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
    line += outcomeOf(e);
    if (e.result > 0) {
        line += ", registers: " + std::to_string(e.result);
    } else if (e.reason) {
        line += ": " + *e.reason;
    }
    return line;
}

} // namespace zlink
