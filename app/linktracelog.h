#pragma once

#include <QLoggingCategory>

#include "link/modbussession.h"

namespace zapp {

// The frame trace of the window: every request and answer on the line, written through the
// logging category "zrt1.link" (to standard error by default). It is off unless the category is
// enabled with Qt's logging rules, e.g. QT_LOGGING_RULES="zrt1.link.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLink)

// Connects the session's trace hook to the category when the category is enabled now; with the
// category off the session keeps no hook, so a transaction pays nothing for the trace.
void InstallLinkTrace(zlink::ModbusSession& session);

} // namespace zapp
