/*
 * Maps each LinkFailure to its enumerator name. GoogleTest finds PrintTo in the enum's namespace
 * and uses it to print values in failure messages.
 */
#pragma once

#include <ostream>

#include "link/linkfailure.h"

// Lets a test's failure message name a kind of link failure instead of showing its bytes.
namespace zlink {

inline const char* LinkFailureName(LinkFailure failure) {
    switch (failure) {
    case LinkFailure::None:
        return "None";
    case LinkFailure::Open:
        return "Open";
    case LinkFailure::LineSettings:
        return "LineSettings";
    case LinkFailure::Timeouts:
        return "Timeouts";
    case LinkFailure::Write:
        return "Write";
    case LinkFailure::Read:
        return "Read";
    case LinkFailure::NoAnswer:
        return "NoAnswer";
    case LinkFailure::BadCrc:
        return "BadCrc";
    case LinkFailure::UnexpectedAnswer:
        return "UnexpectedAnswer";
    case LinkFailure::WrongLength:
        return "WrongLength";
    case LinkFailure::BadRequestSize:
        return "BadRequestSize";
    }
    // A value outside the listed enumerators prints as "?".
    return "?";
}

inline void PrintTo(LinkFailure failure, std::ostream* os) {
    *os << LinkFailureName(failure);
}

} // namespace zlink
