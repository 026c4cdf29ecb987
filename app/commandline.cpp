/*
 * Scans the arguments in order and returns the help or version text for whichever of --help and
 * --version comes first, so "--version --help" prints the version.
 */
#include "app/commandline.h"

#include <cstring>

#include "app/apptexts.h"
#include "utils/versiontext.h"

namespace zapp {

std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        // Anything after "--" is not read as an option, so "-- --help" starts the window.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0)
            return texts::CommandLineHelp.toStdString();
        if (std::strcmp(argv[i], "--version") == 0)
            return zutils::VersionText("ZRT1Setup");
    }
    return std::nullopt;
}

} // namespace zapp
