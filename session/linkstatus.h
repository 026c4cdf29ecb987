#pragma once

// What one transaction with a unit came to, from the link's count, 0 or -1.
namespace zsession {

enum class LinkStatus {
    Done,       // the unit answered as asked
    NoAnswer,   // the exchange took place but brought no usable answer (LastFailure, LastError)
    PortFailed, // the port itself failed (LastFailure, LastError)
};

// `result` is the link's return value, `expected` the count that means success.
constexpr LinkStatus StatusOf(int result, int expected) {
    return result < 0           ? LinkStatus::PortFailed
           : result == expected ? LinkStatus::Done
                                : LinkStatus::NoAnswer;
}

} // namespace zsession
