// zrt1ctl line: every unit of a line polled in turn, shown as a table updated in place.
#include <iostream>

#include "cli/exitcodes.h"
#include "cli/subcommands.h"

namespace zcli {

int RunLine(const Target&, bool, const LineRequest&) {
    std::cerr << "line: not built yet\n"; // placeholder until the command lands
    return ExitBadUsage;
}

} // namespace zcli
