/*
 * Routes the Modbus session's frame trace into the "zrt1.link" logging category, printing each
 * traced event as one unquoted debug line.
 */
#include "app/linktracelog.h"

#include "link/linktrace.h"

namespace zapp {

Q_LOGGING_CATEGORY(lcLink, "zrt1.link", QtInfoMsg)

namespace {

void writeTraceLine(void*, const zlink::TraceEvent& event) {
    qCDebug(lcLink).noquote() << QString::fromStdString(zlink::FormatTraceLine(event));
}

} // namespace

void InstallLinkTrace(zlink::ModbusSession& session) {
    // The check runs once, here: enabling the category after this call never gives an already
    // set-up session its hook.
    if (!lcLink().isDebugEnabled())
        return;
    session.Trace = &writeTraceLine;
    session.TraceContext = nullptr;
}

} // namespace zapp
