#pragma once

// The kind of a failure of the link, for a program to act on without reading the operator's
// text. The link leaves it in LastFailure together with the text it leaves in LastError, at the
// one place where it sees the failure, so that the two always tell the same story.
namespace zlink {

enum class LinkFailure {
    None, // nothing has failed

    // Opening the port (OpenCommDevice, OpenCommPort): nothing stays open.
    Open,         // the device could not be opened, or is in use
    LineSettings, // the device refused the line settings (not a serial port)
    Timeouts,     // the time-out setting cannot be honoured

    // The port itself failed during a transaction (result -1).
    Write, // the request could not be written
    Read,  // the port failed while the answer was read

    // The exchange took place but brought no usable answer (result 0).
    NoAnswer,         // fewer than 3 bytes came within the read's bounds
    BadCrc,           // the answer's CRC is wrong
    UnexpectedAnswer, // an answer to another request or from another unit
    WrongLength,      // an answer of another size than asked (an exception answer among them)

    // The request was refused before anything was sent (result 0): no registers, or more than
    // one frame holds.
    BadRequestSize,
};

} // namespace zlink
