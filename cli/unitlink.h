#pragma once

#include <string>

#include "cli/console.h" // PollPause, CatchStopSignals
#include "link/modbussession.h"
#include "session/linkstatus.h"
#include "session/pollcycle.h"

// The line and the one unit a command of zrt1ctl works with: where the port is, the open port,
// and the poll state of the unit, with the window's rules for failures.
namespace zcli {

// Where and how to reach the unit, after the defaults have been applied.
struct Target {
    std::string port; // "COMn" (through the port map) or a device path
    int address = 1;
    std::int32_t timeout = zlink::DefaultCommTimeoutMs;
    bool trace = false; // every request and answer to standard error
};

class UnitLink {
  public:
    explicit UnitLink(const Target& target);
    ~UnitLink();
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;

    // Opens the port; on failure prints the reason and returns ExitPortFailed, else ExitDone.
    int open();

    // One poll with the window's failure rule. Returns ExitDone once a poll was accepted; or
    // -1 for a tolerated failure; or the exit status after printing why the work has to end
    // (three failures in a row, port failure, refused version).
    int pollOnce();

    // Polls (a period apart) until the first accepted poll or the end by the failure rule.
    int firstPoll();

    // open(), then firstPoll(): ExitDone once the unit's first poll was accepted, else the exit
    // status after printing why not.
    int connect();

    // Writes a command word. Returns ExitDone when the unit confirmed it; otherwise prints why
    // not, as the window would, and returns the exit status.
    int sendCommand(std::uint16_t value);

    // Prints a link failure as the window shows it: prefixed once a poll has been accepted.
    void reportLinkError() const;
    // The exit status for a failed transaction of the given kind.
    int exitFor(zsession::LinkStatus status) const;

    zlink::ModbusSession session;
    zsession::PollState state;
    bool DataValid = false;
    Target target;
};

} // namespace zcli
