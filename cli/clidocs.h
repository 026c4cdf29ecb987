#pragma once

#include <CLI/CLI.hpp>
#include <string>

// What the build makes from zrt1ctl's command definitions (commandline.h) besides the program:
// the shell completion and the manual page's sections on the commands. Both walk the parser's
// own sub-commands and options, so they hold no list of their own to keep up to date.
namespace zcli {

// The bash completion script: sub-commands, options, and the values of options and arguments
// by their value names (ports COM1...COM255 or a device path, unit addresses, files, parameter
// names, command names).
std::string BashCompletion(const CLI::App& app);

// SYNOPSIS and COMMANDS sections for help2man's --include file: a usage line and a part with
// every option for each sub-command.
std::string ManualPageSections(const CLI::App& app);

} // namespace zcli
