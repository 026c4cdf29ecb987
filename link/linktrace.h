#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/linkfailure.h"

// The frame trace: what a session sent and received, for a service engineer who wants to see
// the line. The link reports each transaction to an optional hook of the session; the program
// decides where the lines go (a logging category in the window, standard error in zrt1ctl).
// With no hook set a transaction costs one pointer test more.
namespace zlink {

enum class TraceDirection {
    Request, // the bytes of a request, as handed to the port
    Answer,  // the bytes received for it and what the transaction made of them
};

struct TraceEvent {
    std::int64_t wallMs = 0; // milliseconds since 1970-01-01 UTC, when the event happened
    TraceDirection direction = TraceDirection::Request;
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    // Answer only: the transaction's result (register count, 0 or -1) and, unless it succeeded,
    // the kind of failure it left in LastFailure and the reason it left in LastError.
    int result = 0;
    LinkFailure failure = LinkFailure::None;
    const std::string* reason = nullptr;
};

using TraceHook = void (*)(void* context, const TraceEvent& event);

// One line of text for an event: local time with milliseconds, the direction, the bytes in hex,
// and for an answer its outcome (register count, time-out, CRC error, wrong length, unexpected
// answer, refused request or port failure) with the reason text.
std::string FormatTraceLine(const TraceEvent& event);

} // namespace zlink
