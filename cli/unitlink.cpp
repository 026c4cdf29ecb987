/*
 * Connects a zrt1ctl command to one unit. The constructor copies timeout, address and tracing from
 * the Target into the Modbus session; connect() opens the port and then polls until a first answer
 * is accepted; the destructor closes the port. Failures are printed to standard error in the
 * window's wording and turned into exit statuses: ExitPortFailed for the port, ExitNoUnit
 * otherwise. DataValid, set by the first accepted poll, changes how later link errors are
 * prefixed.
 */
#include "cli/unitlink.h"

#include <iostream>

#include "cli/exitcodes.h"
#include "link/linktexts.h"
#include "link/linktrace.h"
#include "link/modbusrtu.h"
#include "link/serialport.h"
#include "session/command.h"
#include "session/port.h"
#include "session/sessiontexts.h"

namespace zcli {

namespace {

// The context pointer is unused; each event becomes one line on standard error.
void traceToStderr(void*, const zlink::TraceEvent& event) {
    std::cerr << zlink::FormatTraceLine(event) << std::endl;
}

} // namespace

UnitLink::UnitLink(const Target& t) : target(t) {
    session.CommTimeout = t.timeout;
    // The address is narrowed to one byte for the session.
    session.MbAddr = static_cast<std::uint8_t>(t.address);
    if (t.trace)
        session.Trace = &traceToStderr;
}

UnitLink::~UnitLink() {
    zsession::ClosePort(session);
}

int UnitLink::open() {
    session.hComm = zsession::OpenPort(session, target.port);
    if (session.hComm == zlink::InvalidHandle) {
        std::cerr << session.LastError << "\n";
        return ExitPortFailed;
    }
    return ExitDone;
}

int UnitLink::sendCommand(std::uint16_t value) {
    const zsession::LinkStatus status = zsession::SendCommand(session, value);
    if (status == zsession::LinkStatus::Done)
        return ExitDone;
    if (status == zsession::LinkStatus::PortFailed)
        reportLinkError();
    else
        std::cerr << zsession::texts::CommandWriteFailed << " " << session.LastError << "\n";
    return exitFor(status);
}

void UnitLink::reportLinkError() const {
    std::cerr << zsession::texts::LinkError(session.LastError, DataValid) << "\n";
}

int UnitLink::exitFor(zsession::LinkStatus status) const {
    return status == zsession::LinkStatus::PortFailed ? ExitPortFailed : ExitNoUnit;
}

int UnitLink::pollOnce() {
    const zsession::PollResult r = zsession::Poll(session, state.fields());
    switch (r.outcome) {
    case zsession::PollOutcome::Accepted:
        DataValid = true;
        return ExitDone;
    case zsession::PollOutcome::Tolerated:
        // -1 tells firstPoll to poll again after a period.
        return -1;
    case zsession::PollOutcome::GaveUp:
        reportLinkError();
        return ExitNoUnit;
    case zsession::PollOutcome::PortFailed:
        reportLinkError();
        return ExitPortFailed;
    case zsession::PollOutcome::VersionRefused:
        std::cerr << zsession::texts::VersionRefused(r.version) << "\n";
        return ExitNoUnit;
    }
    return ExitNoUnit;
}

int UnitLink::connect() {
    if (const int r = open(); r != ExitDone)
        return r;
    return firstPoll();
}

int UnitLink::firstPoll() {
    // Only pollOnce ends the loop. PollPause's result is not checked here; its wait keeps the
    // polls a period apart.
    for (;;) {
        const int r = pollOnce();
        if (r >= 0)
            return r;
        PollPause(zsession::PollPeriodMs);
    }
}

} // namespace zcli
