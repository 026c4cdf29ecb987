// zrt1ctl stroke-test: moves a valve on purpose and measures each step of its strokes.
#include <iostream>

#include "cli/exitcodes.h"
#include "cli/subcommands.h"

namespace zcli {

int RunStrokeTest(const Target&, bool, const StrokeRequest&) {
    std::cerr << "stroke-test: not built yet\n"; // placeholder until the command lands
    return ExitBadUsage;
}

} // namespace zcli
