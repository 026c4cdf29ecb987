// zrt1ctl report: commissioning records turned into one document.
#include <iostream>

#include "cli/exitcodes.h"
#include "cli/subcommands.h"

namespace zcli {

int RunReport(bool, const ReportRequest&) {
    std::cerr << "report: not built yet\n"; // placeholder until the command lands
    return ExitBadUsage;
}

} // namespace zcli
